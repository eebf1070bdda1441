#include "editors/registereditors.h"
#include "platform/commondialog.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "shell/registerforms.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test discovery runs the binary without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PelmorTests"));
    // No test ever waits on a real modal loop: boxes and file dialogs are answered by their seams,
    // modal windows return at once.
    pl::MessageBoxSeam::enable();
    pl::CommonDialogSeam::enable();
    pl::Forms::setModalLoops(false);
    RegisterShellForms();
    RegisterEditorForms();
    return RUN_ALL_TESTS();
}
