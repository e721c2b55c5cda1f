/*
 * Holds the style-sheet templates as constant text with numbered places for pixel sizes and image
 * paths. FillStyleSheet and QString::arg both give the next value to the lowest number present, so
 * the set of numbers in a template fixes how many values it takes and in what order; renumbering
 * one changes what existing callers' values mean. Rule order matters as well: where two matching
 * rules have equal weight, Qt applies the later one, so state rules must keep their places.
 */
#include "mirolan/constants/style_sheets.h"

// Some texts look wrong and are kept as the windows expect them: the grey
// combo box has no %1, the sized radio button's height reads "2%px".
namespace velqo {

// The sole placeholder is %2, so the first value given becomes the arrow image and a second would
// be surplus.
const QString QSS_COMBOBOX_GREY = QStringLiteral(
    "QComboBox{padding-left:10px,0px,0px,0px;font-size:14px;color:#666666;background: #F5F5F5; border:1px solid #CCCCCC; border-radius:4px;}QComboBox::down-arrow{image:url(%2);}QComboBox::drop-down{padding-right: 4px;border:none;background:transparent;}");
// Takes the normal, hover and pressed images. A button under the mouse is hovered while pressed,
// so the pressed rule must stay behind the hover rule.
const QString QSS_PUSHBUTTON_IMAGE_WHITE_TEXT = QStringLiteral(
    "QPushButton{color:white;font-size:15px;border-image:url(%1);border:none;}QPushButton::hover{border-image:url(%2);border:none;}QPushButton::pressed{border-image:url(%3);border:none;}");
// Bare declarations without a selector: Qt applies them to the widget they are set on and to its
// children too. They cannot be joined with the braced rules of the other templates.
const QString QSS_FRAME_BORDER_IMAGE = QStringLiteral("border:1px solid #E9E9E9; border-image: url(%1);");
// Takes the normal and pressed images. It uses image, which is not stretched, where the templates
// with border-image stretch the picture over the button.
const QString QSS_PUSHBUTTON_IMAGE_PRESSED =
    QStringLiteral("QPushButton {border:none; image: url(%1);}QPushButton::pressed{image: url(%2);}");
// Takes the normal, hover, pressed and disabled images, in that order.
const QString QSS_PUSHBUTTON_4STATE = QStringLiteral(
    "QPushButton{border:none; border-image: url(%1);}QPushButton::hover{border-image: url(%2);}QPushButton::pressed{border-image: url(%3);}QPushButton::!enabled{border-image: url(%4);}");
// Takes two images, enabled and disabled. Hover and pressed change just the background colour, so
// the icon of the first rule carries through.
const QString QSS_PUSHBUTTON_TOOL_DARK = QStringLiteral(
    "QPushButton{border:none;background-color:#42485e; border-image: url(%1);}QPushButton::hover{background-color:#656c85;}QPushButton::pressed{background-color:#282b37;}QPushButton::!enabled{background-color:#42485e;border-image: url(%2);}");
// Same values and rules as the dark tool button with other colours; here hovering darkens the
// background instead of lightening it.
const QString QSS_PUSHBUTTON_TOOL_BROWN = QStringLiteral(
    "QPushButton{border:none;background-color:#5A5253; border-image: url(%1);}QPushButton::hover{background-color:#3f3839;}QPushButton::pressed{background-color:#20191a;}QPushButton::!enabled{background-color:#5A5253;border-image: url(%2);}");
// Takes the normal, pressed and disabled images. There is no hover rule, so the second value is
// the pressed image here but the hover image in the four-state template.
const QString QSS_PUSHBUTTON_3STATE = QStringLiteral(
    "QPushButton{border:none; border-image: url(%1);}QPushButton::pressed{border-image: url(%2);}QPushButton::!enabled{border-image: url(%3);}");
// Takes the arrow image; the box's size rules are fixed in the text.
const QString QSS_COMBOBOX_ARROW = QStringLiteral(
    "QComboBox{subcontrol-origin: padding;subcontrol-position: top right; width: 20px;border: 1px solid #CDCDCD;}QComboBox::down-arrow{image:url(%1);}QComboBox::drop-down{border:none;background:transparent;}");
// Has no placeholders and can be set as it is. Each border-bottom-width must follow its border
// shorthand, which would otherwise reset it.
const QString QSS_TABWIDGET = QStringLiteral(
    "QTabWidget::pane{border:solid #E9E9E9;border-top-width:1px;}QTabWidget::tab-bar{width:200px; alignment:center;}QTabBar::tab{margin-right:12px; border:solid #666666; border-bottom-width:2px;width:66px; height:34px;}QTabBar::tab:selected{ color: #F42440; border: solid #F42440; border-bottom-width:2px;}");
// Takes the unchecked, checked and hover images. The hover rule is last and of equal weight, so
// its image replaces the other two under the mouse, and a checked button then looks the same as an
// unchecked one.
const QString QSS_RADIOBUTTON_20PX = QStringLiteral(
    "QRadioButton::indicator{width: 20px;height: 20px;}QRadioButton::indicator:unchecked{image:url(%1);}QRadioButton::indicator:checked{image:url(%2);}QRadioButton::indicator:hover{image:url(%3);}");
// Has no placeholders; values passed to FillStyleSheet with it would be ignored with a warning.
const QString QSS_PUSHBUTTON_BLUE = QStringLiteral(
    "QPushButton{font-family:'Microsoft YaHei';font-size:12px;color:#ffffff;background-color: #5e85c8;border-radius: 4px;}QPushButton:hover{background-color:#7e9dd3;border-radius: 3px;}QPushButton:pressed{background-color:#4b6aa0;border-radius: 3px;}");
// Takes width, minimum height and arrow image. %1 occurs twice and pins the width: {120, 28, path}
// gives 120px as both min-width and max-width, and 28px as min-height. No maximum height is set.
const QString QSS_COMBOBOX_BLUE = QStringLiteral(
    "QComboBox {font-family: 'Microsoft YaHei';font-size : 12px;color:#727a89;min-width: %1px;max-width: %1px;min-height: %2px;border:1px solid #e7e7e7;border-radius: 4px;}QComboBox:hover {border: 1px solid #7e9dd3;}QComboBox QAbstractItemView {border: 1px solid #7e9dd3;border-radius:4px;selection-background-color:#dfe7f4 ;outline:0px;}QComboBox QAbstractItemView::item {height: 30px; border:none}QComboBox QAbstractItemView::item:selected {background:#dfe7f4;color: #5e85c8;}QComboBox::down-arrow {image:url(%3);}QComboBox::drop-down {border:none;background:transparent;}");
// Takes the same three values as the blue combo box; besides the colours, its item rule sets a
// text colour of its own.
const QString QSS_COMBOBOX_RED = QStringLiteral(
    "QComboBox {font-family: 'Microsoft YaHei';font-size : 12px;color:#746568;min-width: %1px;max-width: %1px;min-height: %2px;border:1px solid #e7e7e7;border-radius: 4px;}QComboBox:hover {border: 1px solid #bd3748;}QComboBox QAbstractItemView {border: 1px solid #bd3748;border-radius:4px;selection-background-color:#fae0e3;outline:0px;}QComboBox QAbstractItemView::item {color:#746568;height: 30px;border:none}QComboBox QAbstractItemView::item:selected {background:#fae0e3;color: #ed7282;}QComboBox::down-arrow {image:url(%3);}QComboBox::drop-down {border:none;background:transparent;}");
// The placeholders present are 1, 3, 4 and 5, so four values fill it: {20, a, b, c} gives a width
// of 20px and the images a for unchecked, b for checked and c for hover. The second value is thus
// an image, not a height.
const QString QSS_RADIOBUTTON_SIZED = QStringLiteral(
    "QRadioButton::indicator{width: %1px;height: 2%px;}QRadioButton::indicator:unchecked{image:url(%3);}QRadioButton::indicator:checked{image:url(%4);}QRadioButton::indicator:hover{image:url(%5);}");
// Takes the unchecked and checked images; the indicator's size is fixed.
const QString QSS_RADIOBUTTON_52X40 = QStringLiteral(
    "QRadioButton::indicator{width: 52px;height: 40px;}QRadioButton::indicator:unchecked{image:url(%1);}QRadioButton::indicator:checked{image:url(%2);}");
// Takes width, height and the images for unchecked, unchecked hover, unchecked pressed, checked
// and disabled. Hover and pressed are tied to unchecked, so a checked button keeps its picture
// under the mouse. The disabled rule weighs as much as the plain checked and unchecked ones and
// wins by coming last.
const QString QSS_RADIOBUTTON_STATES = QStringLiteral(
    "QRadioButton::indicator{width: %1px;height: %2px;}QRadioButton::indicator:unchecked{image:url(%3);}QRadioButton::indicator:unchecked:hover{image:url(%4);}QRadioButton::indicator:unchecked:pressed{image:url(%5);}QRadioButton::indicator:checked{image:url(%6);}QRadioButton::indicator:!enabled{image: url(%7);}");
// Takes width, height, icon and disabled icon. The icon sits in the base indicator rule and the
// enabled states add just a background; checked shares its colour with pressed.
const QString QSS_RADIOBUTTON_TOOL_DARK = QStringLiteral(
    "QRadioButton::indicator{width: %1px;height: %2px;image:url(%3);}QRadioButton::indicator:unchecked{background:#42485e;}QRadioButton::indicator:unchecked:hover{background:#656c85;}QRadioButton::indicator:unchecked:pressed{background:#282b37;}QRadioButton::indicator:checked{background:#282b37;}QRadioButton::indicator:!enabled{background:#42485e;image:url(%4);}");
// Same four values and rules as the dark tool radio button, in the brown colours.
const QString QSS_RADIOBUTTON_TOOL_BROWN = QStringLiteral(
    "QRadioButton::indicator{width: %1px;height: %2px;image:url(%3);}QRadioButton::indicator:unchecked{background:#5A5253;}QRadioButton::indicator:unchecked:hover{background:#3f3839;}QRadioButton::indicator:unchecked:pressed{background:#20191a;}QRadioButton::indicator:checked{background:#20191a;}QRadioButton::indicator:!enabled{background:#5A5253;image:url(%4);}");
// Takes three values, not four: disabled changes the background alone and keeps the icon, so a
// disabled icon passed as fourth value would be ignored.
const QString QSS_RADIOBUTTON_TOOL_DARK_ROUND = QStringLiteral(
    "QRadioButton::indicator{width: %1px;height: %2px;image:url(%3);border-radius: 4px;}QRadioButton::indicator:unchecked{background:#42485e;}QRadioButton::indicator:unchecked:hover{background:#656c85;}QRadioButton::indicator:unchecked:pressed{background:#282b37;}QRadioButton::indicator:checked{background:#282b37;}QRadioButton::indicator:!enabled{background:#a1a4af;}");
// Takes width, height and the base, pressed, unchecked and hover images. Hover comes last here,
// while the push button templates put it before pressed, so image lists cannot be exchanged
// between them.
const QString QSS_TOOLBUTTON_4STATE = QStringLiteral(
    "QToolButton{border:none; width: %1px;height: %2px;border-image:url(%3);}QToolButton:pressed{border-image:url(%4);}QToolButton:unchecked{border-image:url(%5);}QToolButton:hover{border-image:url(%6);}");
// Takes the indicator's width and height and the unchecked, checked and disabled images. Hover
// recolours the label alone. One disabled image serves both checked and unchecked.
const QString QSS_CHECKBOX_RED_HOVER = QStringLiteral(
    "QCheckBox {color: #9999A6;}QCheckBox:hover{color: #F42440;}QCheckBox::indicator{width: %1px;height: %2px;}QCheckBox::indicator:unchecked{image:url(%3);}QCheckBox::indicator:checked{image:url(%4);}QCheckBox::indicator:!enabled{image:url(%5);}");
// Same five values as the red-hover check box. The hover rules name two states and so outweigh the
// plain checked rule, which lets the hover background replace the checked one.
const QString QSS_CHECKBOX_TOOL_DARK = QStringLiteral(
    "QCheckBox {background:#42485e;}QCheckBox:pressed{background:#282b37;}QCheckBox::indicator{width: %1px;height: %2px;}QCheckBox::indicator:unchecked{image:url(%3);}QCheckBox::indicator:unchecked:hover{background:#656c85;}QCheckBox::indicator:checked{image:url(%4);background:#282b37;}QCheckBox::indicator:checked:hover{background:#656c85;}QCheckBox::indicator:!enabled{background:#42485e;image:url(%5);}");
// Same five values as the dark version, but its checked rule sets no background, so a checked
// indicator shows the colour of the box behind it.
const QString QSS_CHECKBOX_TOOL_BROWN = QStringLiteral(
    "QCheckBox {background:#5A5253;}QCheckBox:pressed{background:#20191a;}QCheckBox::indicator{width: %1px;height: %2px;}QCheckBox::indicator:unchecked{image:url(%3);}QCheckBox::indicator:unchecked:hover{background:#3f3839;}QCheckBox::indicator:checked{image:url(%4);}QCheckBox::indicator:checked:hover{background:#3f3839;}QCheckBox::indicator:!enabled{background:#5A5253;image:url(%5);}");
// Takes nine values: width, height, three unchecked images (normal, hover, pressed), three checked
// images in the same order, and one disabled image. Within each three, pressed must stay behind
// hover.
const QString QSS_CHECKBOX_STATES = QStringLiteral(
    "QCheckBox {color: #9999A6;}QCheckBox::indicator{width: %1px;height: %2px;}QCheckBox::indicator:unchecked{image:url(%3);}QCheckBox::indicator:unchecked:hover{image:url(%4);}QCheckBox::indicator:unchecked:pressed{image:url(%5);}QCheckBox::indicator:checked{image:url(%6);}QCheckBox::indicator:checked:hover{image:url(%7);}QCheckBox::indicator:checked:pressed{image:url(%8);}QCheckBox::indicator:!enabled{image:url(%9);}");
// Takes the groove's height and corner radius. The parts on either side of the handle state their
// own 4px height and do not follow %1. The negative margins let the handle reach 2px beyond the
// groove above and below.
const QString QSS_SLIDER_BLUE = QStringLiteral(
    "QSlider{color: #9999A6;}QSlider::groove:horizontal{background: white;height: %1px;border-radius: %2px;}QSlider::sub-page:horizontal{background:#5e85c8;height: 4px; border-radius: 4px;}QSlider::add-page:horizontal{background: #E1E1E1;height: 4px;border-radius: 4px;}QSlider::handle:horizontal{background: qlineargradient(x1 : 0, y1 : 0, x2 : 1, y2 : 1, stop : 0 #5e85c8, stop:1 #5e85c8);border: 1px solid #5e85c8;width: 6px;margin-top: -2px;margin-bottom: -2px;border-radius: 4px;}QSlider::handle:horizontal:hover{background:#5e85c8;}");
// Same two values and measures as the blue slider, with another accent colour.
const QString QSS_SLIDER_RED = QStringLiteral(
    "QSlider{color: #9999A6;}QSlider::groove:horizontal{background: white;height: %1px;border-radius: %2px;}QSlider::sub-page:horizontal{background:#746568;height: 4px; border-radius: 4px;}QSlider::add-page:horizontal{background: #E1E1E1;height: 4px;border-radius: 4px;}QSlider::handle:horizontal{background: qlineargradient(x1 : 0, y1 : 0, x2 : 1, y2 : 1, stop : 0 #746568, stop:1 #746568);border: 1px solid #746568;width: 6px;margin-top: -2px;margin-bottom: -2px;border-radius: 4px;}QSlider::handle:horizontal:hover{background:#746568;}");
// Has no placeholders. In the chunk rule the last background declaration replaces the gradient;
// the look is the same, as both gradient stops have that colour.
const QString QSS_PROGRESSBAR_BLUE = QStringLiteral(
    "QProgressBar {border-radius: 4px;background: #E1E1E1;}QProgressBar::sub-page:horizontal{background:#5e85c8;height: 4px; border-radius: 4px;}QProgressBar::add-page:horizontal{background: #E1E1E1;height: 4px;border-radius: 4px;}QProgressBar::chunk:horizontal{ background: qlineargradient(x1: 0, y1: 0.5, x2: 1, y2: 0.5, stop: 0 #5e85c8, stop: 1 #5e85c8); border-radius:4px; border:1px solid #5e85c8; background:#5e85c8; }");
// Takes ten values in number order, which is not the order in the text: %1 to %3 are the last
// tab's images when selected, unselected and hovered while unselected; %4 to %6 the close button's
// normal, hover and pressed images; %7 and %8 the left arrow, normal and hover; %9 and %10 the
// right arrow likewise. %10 is read as ten, not as %1 followed by "0", so the first value does not
// end up in the right arrow's hover rule.
const QString QSS_TABBAR = QStringLiteral(
    "QTabBar::tab{border:solid #666666; border-bottom-width:2px;border-top-width:0px;width:66px; height:20px;}QTabBar::tab:selected{ color: #F42440;border:solid #F42440; border-bottom-width:2px;}QTabBar::scroller{ width:15px;}QTabBar QToolButton { border-width: 2px;}QTabBar QToolButton::left-arrow{border: none; image: url(%7);}QTabBar QToolButton::left-arrow:hover{border: none; image: url(%8);}QTabBar QToolButton::right-arrow{border: none; image: url(%9);}QTabBar QToolButton::right-arrow:hover{border: none; image: url(%10);}QTabBar::tab:middle:selected{margin-left:12px;}QTabBar::tab:middle:!selected{margin-left:12px;}QTabBar::tab:middle:hover:!selected{margin-left:12px;}QTabBar::tab:last:selected{border-bottom-width:0px; margin-left:12px; margin-right:12px;width:16px; height:16px; image: url(%1);}QTabBar::tab:last:!selected{border-bottom-width:0px; margin-left:12px; margin-right:12px;width:16px; height:16px; image: url(%2);}QTabBar::tab:last:hover:!selected{border-bottom-width:0px; margin-left:12px; margin-right:12px;image: url(%3);}QTabBar::close-button {width:13px; height:13px; image: url(%4);image-position:right center;}QTabBar::close-button:hover {width:13px; height:13px; image: url(%5);image-position:right center;}QTabBar::close-button:pressed {width:13px; height:13px; image: url(%6);image-position:right center;}");

// Without an initializer here, the contents come from the type's own default construction. It is
// built after the strings above, since objects in one source file are initialized in order of
// definition.
const ToolIconTable TOOL_ICON_TABLE;

}  // namespace velqo
