#include "pagebrowser.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QtGui/private/qopenglcontext_p.h>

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
    QOpenGLContext* sharedContext = nullptr;
};

ModuleState& state()
{
    static ModuleState s;
    return s;
}

void dropSharedContext()
{
    QOpenGLContext*& context = state().sharedContext;
    if (qt_gl_global_share_context() == context)
        qt_gl_set_global_share_context(nullptr);
    delete context;
    context = nullptr;
}

// The engine reads the format of the global GL context as it starts, and warns at its load when
// there is none. It draws in software (the module sees to it), so the context is given but never
// made: making it would map the GL driver and its compiler and cost tens of milliseconds.
void giveTheEngineAContextFormat()
{
    if (qt_gl_global_share_context())
        return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    state().sharedContext = context;
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(dropSharedContext);
}

} // namespace

QString pageBrowserModulePath()
{
    const ModuleState& s = state();
    if (!s.pathOverride.isEmpty())
        return s.pathOverride;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/pelmorwebpage");
}

PageBrowserFactory* pageBrowserFactoryInstance()
{
    ModuleState& s = state();
    if (s.testFactory)
        return s.testFactory;
    if (s.tried)
        return s.factory;
    s.tried = true;
    auto* loader = new QPluginLoader(pageBrowserModulePath());
    // The file name stays empty when no module is there: then no engine will want the context.
    if (!loader->fileName().isEmpty())
        giveTheEngineAContextFormat();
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

QString pageBrowserLoadError()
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
