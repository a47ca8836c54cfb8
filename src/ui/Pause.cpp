/*
 * Blocks the calling thread for the given milliseconds; zero or less returns at once.
 */
#include "ui/Pause.h"

#include <QThread>

namespace Pause {
void wait(int milliseconds) {
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
} // namespace Pause
