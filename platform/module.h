#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QPluginLoader;

namespace pl {

// A module of the program: a Qt plugin in plugins/ beside the executable, loaded at its first use
// so that start-up does not pay for what it brings, and kept for the rest of the run (what it made
// may outlive any moment it could be unloaded at).
class Module {
public:
    // name: the file's name without its suffix, such as "pelmorwebpage".
    explicit Module(QString name);

    QString path() const;
    // The module's root object as the interface it offers; nullptr when the module is missing,
    // cannot be loaded or does not offer it (error() tells why). Loads once: later calls answer as
    // the first did. beforeLoad runs just before a module that is there is loaded.
    template <class Interface>
    Interface* load(const QString& notOffered, const std::function<void()>& beforeLoad = {})
    {
        QObject* root = loadRoot(beforeLoad);
        auto* offered = qobject_cast<Interface*>(root);
        if (root && !offered)
            m_error = notOffered;
        return offered;
    }
    QString error() const { return m_error; }

    // Another file, or the program's own again (""); the next load tries afresh.
    void setPathForTesting(const QString& path);

private:
    QObject* loadRoot(const std::function<void()>& beforeLoad);

    QString m_name;
    QString m_pathOverride;
    bool m_tried = false;
    QPluginLoader* m_loader = nullptr;
    QObject* m_root = nullptr;
    QString m_error;
};

} // namespace pl
