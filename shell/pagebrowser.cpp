#include "pagebrowser.h"

#include "platform/module.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QtGui/private/qopenglcontext_p.h>

namespace {

struct ModuleState {
    PageBrowserFactory* testFactory = nullptr;
    // Kept for the rest of the run once in: the engine cannot be shut down and started again within
    // one process.
    pl::Module module{QStringLiteral("pelmorwebpage")};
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
    return state().module.path();
}

PageBrowserFactory* pageBrowserFactoryInstance()
{
    ModuleState& s = state();
    if (s.testFactory)
        return s.testFactory;
    // No engine wants the context where no module is there.
    return s.module.load<PageBrowserFactory>(QStringLiteral("The page module does not offer a page browser."),
                                             giveTheEngineAContextFormat);
}

QString pageBrowserLoadError()
{
    return state().module.error();
}

void setPageBrowserFactoryForTesting(PageBrowserFactory* factory)
{
    state().testFactory = factory;
}

void setPageBrowserModulePathForTesting(const QString& path)
{
    state().module.setPathForTesting(path);
}
