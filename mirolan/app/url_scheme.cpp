/*
 * Recognises a link start by its first argument; the compared length leaves out the terminating
 * zero that sizeof counts.
 */
#include "mirolan/app/url_scheme.h"

#include <cstring>

namespace velqo {

namespace {

constexpr char kUrlSchemePrefix[] = "mirolan://";

}  // namespace

QString GetUrlSchemePrefix()
{
    return QString::fromLatin1(kUrlSchemePrefix);
}

bool IsUrlSchemeLaunch(int argc, char** argv)
{
    return argc > 1 && argv && argv[1] &&
           std::strncmp(argv[1], kUrlSchemePrefix, sizeof(kUrlSchemePrefix) - 1) == 0;
}

}  // namespace velqo
