#include "platform/user_folders.h"

#include <QDir>

#include <unistd.h>

namespace {
QString absoluteVariable(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}
} // namespace

QString userStateFolder()
{
    if (const QString state = absoluteVariable("XDG_STATE_HOME"); !state.isEmpty())
        return state;
    return QDir(QDir::homePath()).filePath(QStringLiteral(".local/state"));
}

QString userRuntimeFolder()
{
    if (const QString runtime = absoluteVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        return runtime;
    return QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-%1").arg(::getuid()));
}
