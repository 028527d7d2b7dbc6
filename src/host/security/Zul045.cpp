/*
 * Shows and edits the security of one procedure, group by group. Init builds the widgets and shows
 * the session's group; showGroup loads a group's rights into edited_ the first time and fills the
 * widgets from there, while takeScreen copies the widgets back into the same entry. Changing group
 * therefore takes the screen first and shows the new group second, and edits to the earlier group
 * wait in memory. Accepting takes the screen once more and saves each group that was shown.
 * Widgets are found by their "?" names, and table rows by their position in the group's vectors.
 */
#include "host/security/Zul045.h"

#include "platform/text/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace host {

namespace {

// The order here is also the order of the flags arrays in showGroup and takeScreen and of the
// table columns, so a change to one must be made in all of them. Example: OCULTAR is index 3,
// shown in column 3 + 3 = 6 of the field table and paired with hide.
const char *const kFieldFlags[] = {"DESHABILITAR", "NOREQUERIDO", "REQUERIDO", "OCULTAR", "DESHABCAMBIO"};
const char *const kTableFlags[] = {"APLICAR", "USAGRUPO", "CERRAR"};

QString q(const std::string &s) { return QString::fromStdString(s); }

QCheckBox *centeredCheck(QTableWidget *table, int row, int col, const std::string &name, bool on)
{
    auto *box = new QCheckBox(table);
    box->setObjectName(q(name));
    box->setChecked(on);
    table->setCellWidget(row, col, box);
    return box;
}

// Names only identify the row, so the editable flag is removed; takeScreen does not read these
// cells back.
void nameCell(QTableWidget *table, int row, int col, const std::string &name)
{
    auto *item = new QTableWidgetItem(q(name));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, col, item);
}

// Builds the two-character key used as combo data, padded so that it matches rightChoices exactly:
// nivel "1" with a blank modo gives "1 ", and "2" with "D" gives "2D". Without a nivel the modo is
// ignored and the result is two blanks, the unrestricted entry.
std::string rightCode(const ControlRight &r)
{
    std::string nivel = text::left(r.nivel, 1), modo = text::left(r.modo, 1);
    if (nivel.empty())
        return "  ";
    return nivel + (modo.empty() ? " " : modo);
}

} // namespace

const std::vector<std::pair<std::string, std::string>> &Zul045Window::rightChoices()
{
    static const std::vector<std::pair<std::string, std::string>> choices = {
        {"  ", "Sin restricción"},
        {"1 ", "Ocultar"},
        {"1D", "Deshabilitar"},
        {"2D", "Deshabilitar al modificar"},
    };
    return choices;
}

Zul045Window::Zul045Window(Session &session, ui::Seams &seams, ControlQueue controls, FieldQueue fields,
                           QWidget *parent)
    : ui::WindowManager(seams, parent), session_(session), controlsQueue_(std::move(controls)),
      fieldsQueue_(std::move(fields)), store_(session)
{
    // Application and procedure are copied now, so later changes to the ZUL globals do not move
    // the editor to another procedure.
    application_ = session_.ZUL.APLICACION.clipped();
    procedure_ = session_.ZUL.PROCESO.clipped();
}

ui::Level Zul045Window::Init()
{
    if (ui::Level l = ui::WindowManager::Init(); l != ui::Level::Benign)
        return l;
    build();
    std::string group = session_.ZUL.GRUPO.clipped();
    int index = groupBox_->findData(q(group));
    // Falls back to the first entry, which stands for every group.
    if (index < 0)
        index = 0;
    groupBox_->setCurrentIndex(index);
    // Called directly because a combo whose index does not change sends no change signal, as when
    // the first entry is already current. It needs the widgets made by build.
    showGroup(groupBox_->itemData(index).toString().toStdString());
    setCancelControl("?Cancel");
    openWindow();
    return ui::Level::Benign;
}

void Zul045Window::build()
{
    QDialog &w = window();
    w.setWindowTitle(QStringLiteral("Definición de Seguridad - ") + q(procedure_));
    auto *layout = new QVBoxLayout(&w);

    auto *head = new QFormLayout;
    head->addRow(QStringLiteral("Aplicación :"), new QLabel(q(application_), &w));
    head->addRow(QStringLiteral("Procedimiento :"), new QLabel(q(procedure_), &w));
    groupBox_ = add(new QComboBox(&w), "?GRUPO");
    groupBox_->addItem(QStringLiteral("(Todos los grupos)"), QString());
    std::vector<std::pair<std::string, std::string>> groups = store_.groups();
    std::string own = session_.ZUL.GRUPO.clipped();
    // A blank group needs no entry of its own, since the first one already stands for it.
    bool ownListed = own.empty();
    for (auto &[code, description] : groups) {
        groupBox_->addItem(q(code + "  " + description), q(code));
        ownListed = ownListed || code == own;
    }
    // The session's group may be absent from the stored list; it still gets an entry, so Init can
    // select it.
    if (!ownListed)
        groupBox_->addItem(q(own), q(own));
    head->addRow(QStringLiteral("Grupo :"), groupBox_);
    layout->addLayout(head);

    auto *rights = new QGroupBox(QStringLiteral("Derechos del grupo sobre el procedimiento"), &w);
    auto *rightsRow = new QHBoxLayout(rights);
    auto check = [&](const char *name, const QString &label) {
        auto *c = add(new QCheckBox(label, rights), name);
        rightsRow->addWidget(c);
        return c;
    };
    // showGroup and takeScreen look these boxes up by the same names, so a renamed box must be
    // renamed there too.
    check("?EJECUTAR", QStringLiteral("Ejecutar"));
    check("?A_ADI", QStringLiteral("Adicionar"));
    check("?A_MOD", QStringLiteral("Modificar"));
    check("?A_BOR", QStringLiteral("Borrar"));
    check("?A_VERONLY", QStringLiteral("Solo Consulta"));
    layout->addWidget(rights);

    layout->addWidget(add(new QCheckBox(QStringLiteral("Aplicar seguridad de controles"), &w), "?CTLSEG"));

    controls_ = add(new QTableWidget(int(controlsQueue_.size()), 2, &w), "?LISTCTL");
    controls_->setHorizontalHeaderLabels({QStringLiteral("Control"), QStringLiteral("Derecho")});
    controls_->horizontalHeader()->setStretchLastSection(true);
    controls_->verticalHeader()->hide();
    layout->addWidget(new QLabel(QStringLiteral("Controles"), &w));
    layout->addWidget(controls_);

    fields_ = add(new QTableWidget(int(fieldsQueue_.size()), 8, &w), "?LISTCMP");
    fields_->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Tabla"), QStringLiteral("Texto"),
                                        QStringLiteral("Deshabilitar"), QStringLiteral("No Requerido"),
                                        QStringLiteral("Requerido"), QStringLiteral("Ocultar"),
                                        QStringLiteral("Deshabilitar al modificar")});
    fields_->verticalHeader()->hide();
    tables_ = add(new QTableWidget(0, 4, &w), "?LISTTBL");
    tables_->setHorizontalHeaderLabels({QStringLiteral("Tabla"), QStringLiteral("Aplicar"),
                                        QStringLiteral("Usar Grupo"), QStringLiteral("Cerrar Formulario")});
    tables_->verticalHeader()->hide();
    // Both tables are created even without submitted fields, because showGroup and takeScreen use
    // them unconditionally; in that case they are just hidden and left out of the layout.
    if (!fieldsQueue_.empty()) {
        layout->addWidget(new QLabel(QStringLiteral("Campos"), &w));
        layout->addWidget(fields_);
        layout->addWidget(new QLabel(QStringLiteral("Seguridad de campos por tabla"), &w));
        layout->addWidget(tables_);
    } else {
        fields_->hide();
        tables_->hide();
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, QStringLiteral("&Aceptar"), "?OK");
    addButton(buttons, QStringLiteral("&Cancelar"), "?Cancel");
    layout->addLayout(buttons);
    w.resize(640, 560);
}

void Zul045Window::showGroup(const std::string &group)
{
    // While this is set, TakeAccepted ignores group changes, so a half-filled screen is not taken
    // as the user's edits.
    loading_ = true;
    group_ = group;
    // The store is read only the first time a group is shown. Coming back to it shows the edits
    // held in memory, not the stored rights.
    auto it = edited_.find(group);
    if (it == edited_.end())
        it = edited_.emplace(group, store_.load(application_, procedure_, group, controlsQueue_, fieldsQueue_)).first;
    const ProcedureSecurity &s = it->second;

    control<QCheckBox>("?EJECUTAR")->setChecked(s.run);
    control<QCheckBox>("?A_ADI")->setChecked(s.add);
    control<QCheckBox>("?A_MOD")->setChecked(s.change);
    control<QCheckBox>("?A_BOR")->setChecked(s.remove);
    control<QCheckBox>("?A_VERONLY")->setChecked(s.viewOnly);
    control<QCheckBox>("?CTLSEG")->setChecked(s.controlSecurity);

    controls_->clearContents();
    controls_->setRowCount(int(s.controls.size()));
    for (int row = 0; row < int(s.controls.size()); ++row) {
        const ControlRight &r = s.controls[row];
        nameCell(controls_, row, 0, r.control);
        auto *combo = new QComboBox(controls_);
        combo->setObjectName(q("?RIGHT:" + r.control));
        for (auto &[code, label] : rightChoices())
            combo->addItem(q(label), q(code));
        std::string code = rightCode(r);
        int i = combo->findData(q(code));
        // A stored code outside the four choices gets an entry of its own; for example nivel "3"
        // with modo "D" appears as "Nivel 3D". Without it no entry would match, and takeScreen
        // would overwrite the stored right with something else.
        if (i < 0) {
            combo->addItem(q("Nivel " + code), q(code));   // kept as stored
            i = combo->count() - 1;
        }
        combo->setCurrentIndex(i);
        // The table takes ownership of the combo, and takeScreen finds it again by this row and
        // column.
        controls_->setCellWidget(row, 1, combo);
    }

    fields_->clearContents();
    fields_->setRowCount(int(s.fields.size()));
    for (int row = 0; row < int(s.fields.size()); ++row) {
        const FieldRight &f = s.fields[row];
        nameCell(fields_, row, 0, f.field);
        nameCell(fields_, row, 1, f.table);
        auto *prompt = new QLineEdit(q(f.prompt), fields_);
        prompt->setObjectName(q("?PROMPT:" + f.field));
        prompt->setMaxLength(20);
        fields_->setCellWidget(row, 2, prompt);
        // Same order as kFieldFlags; index k goes to column 3 + k, after field, table and prompt.
        bool flags[] = {f.disable, f.notRequired, f.required, f.hide, f.disableOnChange};
        for (int k = 0; k < 5; ++k)
            centeredCheck(fields_, row, 3 + k, std::string("?") + kFieldFlags[k] + ":" + f.field, flags[k]);
    }

    tables_->clearContents();
    tables_->setRowCount(int(s.tables.size()));
    for (int row = 0; row < int(s.tables.size()); ++row) {
        const TableSwitches &t = s.tables[row];
        nameCell(tables_, row, 0, t.table);
        bool flags[] = {t.apply, t.useGroup, t.close};
        for (int k = 0; k < 3; ++k)
            centeredCheck(tables_, row, 1 + k, std::string("?") + kTableFlags[k] + ":" + t.table, flags[k]);
    }
    loading_ = false;
}

// Copies the widgets into the entry of group_, so it must run before showGroup changes group_ and
// refills the tables. Rows are matched by index alone, which holds because showGroup filled them
// from these same vectors; sorting the tables or reordering the vectors would attach rights to the
// wrong names.
void Zul045Window::takeScreen()
{
    auto it = edited_.find(group_);
    // Nothing has been shown yet, so there is no entry to fill.
    if (it == edited_.end())
        return;
    ProcedureSecurity &s = it->second;
    s.run = control<QCheckBox>("?EJECUTAR")->isChecked();
    s.add = control<QCheckBox>("?A_ADI")->isChecked();
    s.change = control<QCheckBox>("?A_MOD")->isChecked();
    s.remove = control<QCheckBox>("?A_BOR")->isChecked();
    s.viewOnly = control<QCheckBox>("?A_VERONLY")->isChecked();
    s.controlSecurity = control<QCheckBox>("?CTLSEG")->isChecked();
    for (int row = 0; row < int(s.controls.size()); ++row) {
        auto *combo = qobject_cast<QComboBox *>(controls_->cellWidget(row, 1));
        if (!combo)
            continue;
        // Reverses rightCode. The two added blanks make both substr calls valid even for empty
        // data: "1D" becomes nivel "1" and modo "D", while the unrestricted code clips to blanks
        // in both.
        std::string code = combo->currentData().toString().toStdString() + "  ";
        s.controls[row].nivel = text::clip(code.substr(0, 1));
        s.controls[row].modo = text::clip(code.substr(1, 1));
    }
    for (int row = 0; row < int(s.fields.size()); ++row) {
        FieldRight &f = s.fields[row];
        if (auto *prompt = qobject_cast<QLineEdit *>(fields_->cellWidget(row, 2)))
            f.prompt = text::clip(prompt->text().toStdString());
        // Pointers in the order of kFieldFlags, so each box writes straight into its own member.
        bool *flags[] = {&f.disable, &f.notRequired, &f.required, &f.hide, &f.disableOnChange};
        for (int k = 0; k < 5; ++k)
            if (auto *c = qobject_cast<QCheckBox *>(fields_->cellWidget(row, 3 + k)))
                *flags[k] = c->isChecked();
    }
    for (int row = 0; row < int(s.tables.size()); ++row) {
        TableSwitches &t = s.tables[row];
        bool *flags[] = {&t.apply, &t.useGroup, &t.close};
        for (int k = 0; k < 3; ++k)
            if (auto *c = qobject_cast<QCheckBox *>(tables_->cellWidget(row, 1 + k)))
                *flags[k] = c->isChecked();
    }
}

const ProcedureSecurity &Zul045Window::current()
{
    // Takes the screen first so the answer includes edits not yet copied. The reference points
    // into edited_, and its contents change with the next takeScreen for that group. With no group
    // shown, at() throws.
    takeScreen();
    return edited_.at(group_);
}

ui::Level Zul045Window::TakeAccepted(const ui::Event &e)
{
    if (e.is("?GRUPO")) {
        if (!loading_) {
            // Order matters: the old group's edits are saved to memory while group_ still names
            // it.
            takeScreen();
            showGroup(groupBox_->currentData().toString().toStdString());
        }
        return ui::Level::Notify;
    }
    if (e.is("?OK")) {
        takeScreen();
        // Saves in order of group code, including groups that were shown but not altered. The
        // first failure ends the loop with the window still open and the edits still in edited_,
        // so accepting again goes through all the groups from the start.
        for (auto &[group, s] : edited_) {
            std::string error;
            if (!store_.save(s, &error)) {
                seams().message("No se pudo guardar la seguridad: " + error, "ZUL045", ui::Icon::Hand, ui::Ok);
                return ui::Level::Notify;
            }
        }
        close(ui::RequestCompleted);
        return ui::Level::Notify;
    }
    // Other controls, the cancel button among them, are left to the base class.
    return ui::WindowManager::TakeAccepted(e);
}

} // namespace host
