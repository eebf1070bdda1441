#pragma once

#include "shell/pagebrowser.h"

#include <QObject>

// The module's root object: makes browsers on Qt WebEngine.
class WebPageBrowserFactory : public QObject, public PageBrowserFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PageBrowserFactory_iid)
    Q_INTERFACES(PageBrowserFactory)

public:
    WebPageBrowserFactory();
    ~WebPageBrowserFactory() override;
    PageBrowser* createBrowser(QWidget* parent) override;
};
