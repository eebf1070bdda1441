#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtPlugin>

class QWidget;

// A visible browser for the service's pages. The engine behind it is large, so it lives in a
// module of its own that the program loads only when a page window first needs one. The
// interface holds no Qt meta-object of its own, so that the module and the program need not
// share one.
class PageBrowser {
public:
    virtual ~PageBrowser() = default;
    // The browser's widget; deleting it deletes the browser.
    virtual QWidget* widget() = 0;
    virtual void navigate(const QUrl& url) = 0;
    // The address of the page shown (empty until the first page starts to load).
    virtual QUrl currentUrl() const = 0;
};

class PageBrowserFactory {
public:
    virtual ~PageBrowserFactory() = default;
    virtual PageBrowser* createBrowser(QWidget* parent) = 0;
};

#define PageBrowserFactory_iid "com.pelmor.PageBrowserFactory/1.0"
Q_DECLARE_INTERFACE(PageBrowserFactory, PageBrowserFactory_iid)

// The module's factory, loaded on the first call and kept for the rest of the run; nullptr when
// the module cannot be loaded (pageBrowserLoadError tells why). The first call also gives the
// engine the global GL context it reads its format from (never made: the engine draws in software).
PageBrowserFactory* pageBrowserFactoryInstance();
QString pageBrowserLoadError();

// Where the module is looked for: plugins/ beside the executable.
QString pageBrowserModulePath();

// Tests: a factory of their own in place of the module (nullptr: the module again), or the
// module looked for at another path (empty: the usual one); either forgets the last result.
void setPageBrowserFactoryForTesting(PageBrowserFactory* factory);
void setPageBrowserModulePathForTesting(const QString& path);
