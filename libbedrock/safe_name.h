#pragma once

#include <QString>

namespace velqo {

// Names that come from outside (manifest entries, course uuids naming a
// store, the user id naming the action log) end up as one path component.
// A name is safe when it is non-empty, is not "." or "..", holds no "..",
// no "/", "\", NUL or ":" and does not start like an absolute path.
bool IsSafeName(const QString& name);

// The name itself when it is safe (a plain uuid stays as it is); otherwise
// every "/", "\", NUL and ":" becomes "_", every ".." becomes "__", and an
// empty result becomes "_". The result is always safe.
QString MakeSafeName(const QString& name);

}  // namespace velqo
