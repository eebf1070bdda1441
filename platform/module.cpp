#include "module.h"

#include <QCoreApplication>
#include <QPluginLoader>
#include <utility>

namespace pl {

Module::Module(QString name)
    : m_name(std::move(name))
{
}

QString Module::path() const
{
    if (!m_pathOverride.isEmpty())
        return m_pathOverride;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/") + m_name;
}

QObject* Module::loadRoot(const std::function<void()>& beforeLoad)
{
    if (m_tried)
        return m_root;
    m_tried = true;
    auto* loader = new QPluginLoader(path());
    // The file name stays empty when no module is there.
    if (beforeLoad && !loader->fileName().isEmpty())
        beforeLoad();
    m_root = loader->instance();
    if (m_root) {
        // One loaded before, when a test moved the module away and back, holds the same library.
        delete std::exchange(m_loader, loader);
    } else {
        m_error = loader->errorString();
        delete loader;
    }
    return m_root;
}

void Module::setPathForTesting(const QString& path)
{
    m_pathOverride = path;
    m_tried = false;
    m_root = nullptr;
    m_error.clear();
}

} // namespace pl
