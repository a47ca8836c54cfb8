/*
 * Builds the version texts from the build's FOLIVANT_VERSION macros, which only this file reads.
 */
#include "common/Version.h"

namespace Version {

QString number() {
    return QStringLiteral(FOLIVANT_VERSION);
}

QString windowTitle() {
    return QStringLiteral("FolivantV%1.%2")
        .arg(QString::number(FOLIVANT_VERSION_MAJOR), QString::number(FOLIVANT_VERSION_MINOR));
}

} // namespace Version
