#pragma once
// The program's main routine: the browser runtime, the hand-over to a running instance, the long-lived
// windows, the default fonts, the message loop and the clean-up.
namespace kest {

int ProgramMain(int argc, char* argv[]);
// Every window that exists gets the default font (Open Sans when installed) at 9 points in #333333; menus
// and hints get 10 points, bold.
void ApplyDefaultFonts();
void ReleaseGlobalObjects();

}  // namespace kest
