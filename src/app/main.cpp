#include <QApplication>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/KestMainForm.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/UIServicesQt.h"

int main(int argc, char* argv[]) {
  // The version request needs no window and no display.
  if (argc >= 2 && std::strcmp(argv[1], "get_version_info") == 0) {
    if (argc < 3) {
      std::fprintf(stderr, "get_version_info needs a file name\n");
      return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << kest::VersionReport();
    out.close();
    if (!out) {
      std::fprintf(stderr, "unable to write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kest12"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kest12"));
  kest::TQtUIServices services;
  kest::SetUIServices(&services);
  try {
    kest::TKestForm form;
    form.show();
    const int rc = app.exec();
    kest::SetUIServices(nullptr);
    return rc;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Kest application error: %s\n", e.what());
    kest::SetUIServices(nullptr);
    return 1;
  }
}
