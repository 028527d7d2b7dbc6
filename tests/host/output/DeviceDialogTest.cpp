#include "host/output/DeviceDialog.h"
#include "host/output/OutputFixture.h"
#include "support/PrinterQueue.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

class DeviceTest : public outputtest::OutputFixture {};

TEST_F(DeviceTest, theChoiceLandsInTheUserSettings)
{
    session->ZUL.PROCESO = "travo:RptCTZev";
    ui::DeviceChoice c;
    c.destination = "MetaFile";
    c.path = path("base").toStdString();
    c.printer = "PDF";
    c.copies = 3;
    seams.deviceAnswers.push_back(c);
    services->O_GETDEV();
    EXPECT_EQ(session->ZUL.DESTINO.clipped(), "MetaFile");
    EXPECT_EQ(session->ZUL.TMPFILE.clipped(), c.path);
    EXPECT_EQ(session->ZUL.GENPRINT.clipped(), "PDF");
    EXPECT_EQ(session->ZUL.NCOPIAS, 3);
    EXPECT_EQ(session->ZUL.PROCESO.clipped(), "travo:RptCTZev");
    // The next dialog starts from the last choice.
    services->O_GETDEV();
    ASSERT_EQ(seams.devicesAsked.size(), 2u);
    EXPECT_EQ(seams.devicesAsked[1].destination, "MetaFile");
    EXPECT_EQ(seams.devicesAsked[1].path, c.path);
    // ... which was cancelled.
    EXPECT_EQ(session->ZUL.PROCESO.clipped(), "");
    EXPECT_EQ(session->GlobalRequest, 2);

    // A later run of the program starts from the choice kept in the settings.
    host::Session other(db::Connection::open("sqlite::memory:"));
    other.ZUL.PROCESO = "travo:RptCTZev";
    host::output::OutputServices again(other, seams, &ini);
    again.O_GETDEV();
    ASSERT_EQ(seams.devicesAsked.size(), 3u);
    EXPECT_EQ(seams.devicesAsked[2].destination, "MetaFile");
    EXPECT_EQ(seams.devicesAsked[2].path, c.path);
    EXPECT_EQ(seams.devicesAsked[2].printer, "PDF");
    EXPECT_EQ(seams.devicesAsked[2].copies, 3);
}

// Each report proposes its own base path: after printing the requests to a
// PDF, the evaluation does not offer that file to be written over.
TEST_F(DeviceTest, eachReportProposesItsOwnBasePath)
{
    session->ZUL.PROCESO = "travo:rptCTZ";
    ui::DeviceChoice disco;
    disco.destination = "Disco";
    disco.path = path("solicitud.pdf").toStdString();
    seams.deviceAnswers.push_back(disco);
    services->O_GETDEV();
    ASSERT_EQ(session->ZUL.TMPFILE.clipped(), disco.path);

    session->ZUL.PROCESO = "travo:RptCTZev";
    services->O_GETDEV();
    session->ZUL.PROCESO = "travo:rptCTZ";
    services->O_GETDEV();
    ASSERT_EQ(seams.devicesAsked.size(), 3u);
    EXPECT_NE(seams.devicesAsked[1].path, disco.path);
    EXPECT_TRUE(QString::fromStdString(seams.devicesAsked[1].path).endsWith("/travo_RptCTZev") ||
                seams.devicesAsked[1].path.empty())
        << seams.devicesAsked[1].path;
    EXPECT_EQ(seams.devicesAsked[2].path, disco.path) << "each report's own, as it used it last";
}

// A choice whose output files exist is taken only when the user agrees to
// replace them; declined, the dialog opens again (here: cancelled), and the
// file is as it was.
TEST_F(DeviceTest, anExistingOutputIsReplacedOnlyWhenTheUserSaysSo)
{
    const struct {
        const char *destination;
        const char *path;
        const char *existing;
    } cases[] = {
        {"Disco", "informe.pdf", "informe.pdf"},
        {"Archivo", "informe", "informe.syt"},
        {"MetaFile", "informe", "informe.wsy"},
        {"Email", "informe", "informe001.wmf"},
    };
    session->ZUL.PROCESO = "travo:RptCTZev";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.destination);
        seams.clearRecord();
        const QString existing = path(c.existing);
        {
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("anterior");
        }
        ui::DeviceChoice choice;
        choice.destination = c.destination;
        choice.path = path(c.path).toStdString();

        // Declined: asked again, then cancelled.
        seams.deviceAnswers.push_back(choice);
        seams.answers.push_back(ui::No);
        services->O_GETDEV();
        ASSERT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(seams.messages[0].text, "El archivo " + existing.toStdString() + " ya existe.|¿Desea reemplazarlo?");
        EXPECT_EQ(seams.messages[0].buttons, ui::Yes | ui::No);
        EXPECT_EQ(seams.messages[0].defaultButton, ui::No);
        EXPECT_EQ(seams.devicesAsked.size(), 2u);
        EXPECT_EQ(session->ZUL.PROCESO.clipped(), "");
        EXPECT_EQ(outputtest::readFile(existing), "anterior");

        // Agreed: taken.
        session->ZUL.PROCESO = "travo:RptCTZev";
        session->GlobalRequest = 0;
        seams.deviceAnswers.push_back(choice);
        seams.answers.push_back(ui::Yes);
        services->O_GETDEV();
        EXPECT_EQ(session->ZUL.PROCESO.clipped(), "travo:RptCTZev");
        EXPECT_EQ(session->ZUL.TMPFILE.clipped(), choice.path);

        // Agreed beforehand (the batch tool's --overwrite): no question.
        seams.clearRecord();
        choice.replace = true;
        seams.deviceAnswers.push_back(choice);
        services->O_GETDEV();
        EXPECT_TRUE(seams.messages.empty());
        EXPECT_EQ(session->ZUL.PROCESO.clipped(), "travo:RptCTZev");
        QFile::remove(existing);
    }
}

TEST_F(DeviceTest, theFirstBasePathIsInTheUsersOwnFolders)
{
    session->ZUL.PROCESO = "travo:RptCTZev";
    host::output::OutputServices fresh(*session, seams, nullptr);
    fresh.O_GETDEV();
    ASSERT_EQ(seams.devicesAsked.size(), 1u);
    const QString offered = QString::fromStdString(seams.devicesAsked[0].path);
    EXPECT_FALSE(offered.startsWith(QDir::tempPath() + "/")) << offered.toStdString();
    if (!offered.isEmpty()) {
        EXPECT_TRUE(offered.startsWith(QDir::homePath() + "/")) << offered.toStdString();
        EXPECT_TRUE(offered.endsWith("/travo_RptCTZev")) << offered.toStdString();
    }
}

TEST_F(DeviceTest, aBasePathInAMissingFolderIsRefused)
{
    session->ZUL.PROCESO = "travo:RptCTZev";
    ui::DeviceChoice c;
    c.destination = "Archivo";
    c.path = path("no/existe/base").toStdString();
    seams.deviceAnswers.push_back(c);
    services->O_GETDEV();
    EXPECT_EQ(session->ZUL.PROCESO.clipped(), "");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text.rfind("No existe la carpeta ", 0), 0u);
}

TEST_F(DeviceTest, dialogWorksByKeyboard)
{
    ui::DeviceChoice start;
    start.destination = "Pantalla";
    start.path = path("base").toStdString();
    host::output::DeviceDialog d(start);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto *destination = d.findChild<QComboBox *>("?Destino");
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->count(), 6);
    destination->setCurrentText("Disco");
    d.findChild<QSpinBox *>("?Copias")->setValue(2);
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ui::DeviceChoice c = d.choice();
    EXPECT_EQ(c.destination, "Disco");
    EXPECT_EQ(c.copies, 2);
    EXPECT_EQ(c.path, start.path + ".pdf") << "the PDF's name gets its extension";

    host::output::DeviceDialog other(start);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

// Without a printer on the system "Impresora" is refused in words that say
// so; with one, a printer must be chosen among the system's.
TEST_F(DeviceTest, printerOutputNeedsAPrinterOfTheSystem)
{
    testsupport::NoPrinters none;
    ui::DeviceChoice start{"Impresora", "", "", 1};
    host::output::DeviceDialog d(start);
    auto *printers = d.findChild<QComboBox *>("?Impresora");
    ASSERT_NE(printers, nullptr);
    EXPECT_EQ(printers->count(), 0);
    EXPECT_EQ(printers->placeholderText().toStdString(), "No hay ninguna impresora disponible");
    EXPECT_EQ(host::output::DeviceDialog::check(start),
              "No hay ninguna impresora disponible en el sistema: elija otra salida");

    session->ZUL.PROCESO = "travo:rptCTZ";
    seams.deviceAnswers.push_back(start);
    services->O_GETDEV();
    EXPECT_EQ(session->ZUL.PROCESO.clipped(), "");
    EXPECT_EQ(session->GlobalRequest, 2);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, "No hay ninguna impresora disponible en el sistema: elija otra salida");
    // Other outputs need none.
    EXPECT_EQ(host::output::DeviceDialog::check({"Pantalla", "", "", 1}), "");
}

} // namespace
