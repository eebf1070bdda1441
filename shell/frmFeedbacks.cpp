#include "frmFeedbacks.h"

#include "ui_frmFeedbacks.h"

frmFeedbacks::frmFeedbacks()
    : PageWindow(QStringLiteral("frmFeedbacks"), QStringLiteral("feedback.php?memid="))
{
}

frmFeedbacks::~frmFeedbacks()
{
    delete ui;
}

frmFeedbacks& frmFeedbacks::instance()
{
    return pl::Forms::get<frmFeedbacks>(QStringLiteral("frmFeedbacks"));
}

QWidget* frmFeedbacks::CreateControls()
{
    auto* window = new QWidget;
    ui = new Ui::frmFeedbacks;
    ui->setupUi(window);
    attachControls(ui->wbSocialNetwork, ui->Close);
    return window;
}

void frmFeedbacks::ControlsDestroyed()
{
    delete ui;
    ui = nullptr;
    PageWindow::ControlsDestroyed();
}
