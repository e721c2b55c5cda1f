/*
 * Hands the parent to QObject, which deletes its children.
 */
#include "inkboard/inkboard.h"

namespace velqo {

Inkboard::Inkboard(QObject* parent) : QObject(parent) {}

Inkboard::~Inkboard() = default;

}  // namespace velqo
