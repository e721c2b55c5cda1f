// The client program.
#include "mirolan/app/mirolan_application_ex.h"

int main(int argc, char** argv)
{
    velqo::MirolanApplicationEx* app = velqo::MirolanApplicationEx::GetInstance(argc, argv);
    // The exit code is stored first, since app must live until RunApplication returns.
    const int exit_code = velqo::RunApplication(*app);
    delete app;
    return exit_code;
}
