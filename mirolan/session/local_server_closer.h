#pragma once

#include <functional>

namespace velqo {

// The login windows close the application's single-instance server when
// they close. The application object sits above this folder, so it hands
// the step down here.
void SetLocalServerCloser(std::function<void()> closer);
// Runs the closer that is set, if any.
void CloseLocalServerOfApplication();

}  // namespace velqo
