#include "transfermodule.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <utility>

namespace {

struct ModuleState {
    QString pathOverride;
    bool tried = false;
    // Kept for the rest of the run once the module is in: a transfer's objects may outlive any
    // moment it could be unloaded at, so it never is.
    QPluginLoader* loader = nullptr;
    TransferModule* module = nullptr;
    QString error;
};

ModuleState& state()
{
    static ModuleState s;
    return s;
}

} // namespace

QString transferModulePath()
{
    const ModuleState& s = state();
    if (!s.pathOverride.isEmpty())
        return s.pathOverride;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/pelmortransfer");
}

TransferModule* transferModule()
{
    ModuleState& s = state();
    if (s.tried)
        return s.module;
    s.tried = true;
    auto* loader = new QPluginLoader(transferModulePath());
    QObject* root = loader->instance();
    s.module = qobject_cast<TransferModule*>(root);
    if (s.module) {
        // The one loaded before, if a test moved the module away and back, holds the same library.
        delete std::exchange(s.loader, loader);
    } else {
        s.error = root ? QStringLiteral("The transfer module does not offer the transfers.") : loader->errorString();
        delete loader;
    }
    return s.module;
}

QString transferModuleLoadError()
{
    return state().error;
}

void setTransferModulePathForTesting(const QString& path)
{
    ModuleState& s = state();
    s.pathOverride = path;
    s.tried = false;
    s.module = nullptr;
    s.error.clear();
}
