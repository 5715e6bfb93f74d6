#pragma once
// The look of a window's central control kept between runs: the published properties (Q_PROPERTY) of the
// window's first eligible component, by name and with its class name, in an INI file of the private folder.
#include <QString>
#include <string>

class QObject;

namespace kest {

constexpr const char* kTraceEditFormStateFile = "Private/Ini/sfTraceEditForm.ini";
constexpr const char* kAlignEditMainFormStateFile = "Private/Ini/sfAlignEditMainForm.ini";
constexpr const char* kTreeViewFormStateFile = "Private/Ini/sfTreeViewForm.ini";

// The name the store knows a component by: the "ClassName" class information its own class declares (a
// wrapper of an engine object names what it wraps), else its class name without the namespace.
QString ComponentClassName(const QObject* component);
// The first of the window's components, in creation order, whose class name is "TAlignGrid", "TClustalW" or
// "TTraceEdit"; null when there is none.
QObject* FirstEligibleComponent(QObject* window);

// fileName: a name in the private folder ("Private/Ini/...") or a full path. A failure is shown as
// "Application Error: failed to write components to stream: " and its text, except in the session self-test;
// it is not passed on. Without an eligible component nothing is written.
void SaveComponentState(QObject* window, const std::string& fileName);
// Reads the file back into the first eligible component when it exists and was written from one of the same
// class; everything else is ignored.
void RestoreComponentState(QObject* window, const std::string& fileName);

}  // namespace kest
