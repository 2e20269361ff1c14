#include <QtQml/qqmlextensionplugin.h>

#include "main/app.h"

Q_IMPORT_QML_PLUGIN(TalvorPlugin)

int main(int argc, char** argv) { talvor::app_entry(argc, argv); }
