#include "platform/ui/DialogButtons.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A desktop whose dialogs put the button that goes on last (GNOME's).
class LastAcceptStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::GnomeLayout;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// "Aceptar" stands before "Cancelar", as in every window of the program,
// whatever order the desktop gives its own dialogs.
TEST(DialogButtons, aceptarStandsBeforeCancelarOnEveryDesktop)
{
    const QString kept = QApplication::style()->name();
    QApplication::setStyle(new LastAcceptStyle);
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(ui::acceptCancelButtons(dialog));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *ok = dialog.findChild<QPushButton *>("?OK");
        auto *cancel = dialog.findChild<QPushButton *>("?Cancel");
        ASSERT_TRUE(ok && cancel);
        EXPECT_LT(ok->mapTo(&dialog, QPoint(0, 0)).x(), cancel->mapTo(&dialog, QPoint(0, 0)).x());
    }
    QApplication::setStyle(kept);
}

} // namespace
