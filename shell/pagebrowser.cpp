#include "pagebrowser.h"

#include <QCoreApplication>
#include <QPluginLoader>

namespace {

struct ModuleState {
    PageBrowserFactory* testFactory = nullptr;
    QString pathOverride;
    bool tried = false;
    // Kept for the rest of the run once the module is in: the engine cannot be shut down and
    // started again within one process, so the module is never unloaded.
    QPluginLoader* loader = nullptr;
    PageBrowserFactory* factory = nullptr;
    QString error;
};

ModuleState& state()
{
    static ModuleState s;
    return s;
}

} // namespace

void PreparePageBrowser()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QString PageBrowserModulePath()
{
    const ModuleState& s = state();
    if (!s.pathOverride.isEmpty())
        return s.pathOverride;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/pelmorwebpage");
}

PageBrowserFactory* PageBrowserFactoryInstance()
{
    ModuleState& s = state();
    if (s.testFactory)
        return s.testFactory;
    if (s.tried)
        return s.factory;
    s.tried = true;
    auto* loader = new QPluginLoader(PageBrowserModulePath());
    QObject* root = loader->instance();
    s.factory = qobject_cast<PageBrowserFactory*>(root);
    if (s.factory) {
        s.loader = loader;
    } else {
        s.error = root ? QStringLiteral("The page module does not offer a page browser.") : loader->errorString();
        delete loader;
    }
    return s.factory;
}

QString PageBrowserLoadError()
{
    return state().error;
}

void setPageBrowserFactoryForTesting(PageBrowserFactory* factory)
{
    state().testFactory = factory;
}

void setPageBrowserModulePathForTesting(const QString& path)
{
    ModuleState& s = state();
    s.pathOverride = path;
    s.tried = false;
    s.factory = nullptr;
    s.error.clear();
}
