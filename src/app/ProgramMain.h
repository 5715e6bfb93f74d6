#pragma once
// The program's main routine: the browser runtime, the hand-over to a running instance, the long-lived
// windows, the default fonts, the message loop and the clean-up.
namespace kest {

class TKestForm;

int ProgramMain(int argc, char* argv[]);
// Every window that exists gets the default font (Open Sans when installed) at 9 points in #333333; menus
// and hints get 10 points, bold.
void ApplyDefaultFonts();
// What the program installs around its main window, in this order: the services before the window,
// those that need it (ending with the shared windows), and their release before the window goes.
void InstallProgramServices();
void InstallMainWindowServices(TKestForm& form);
void ReleaseMainWindowServices();
void ReleaseGlobalObjects();

}  // namespace kest
