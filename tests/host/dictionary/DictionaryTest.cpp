/*
 * Checks the table definitions on their own, then the record buffers and file managers built on
 * them against a real database. A FileManagers object is tied to one Records: insert, update and
 * remove take their values from its buffers, and fetch or next writes into them. The last tests
 * run a three-table SELECT * and read it by position, which makes the order of columns in the
 * dictionary part of the contract. Adding or moving a column in CTZ, CTZI or RQUI shifts those
 * positions.
 */
#include "host/dictionary/Records.h"
#include "platform/file/Ddl.h"
#include "platform/text/Text.h"
#include "support/SchemaTest.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace host;

TEST(Dictionary, tablesAreWellFormed)
{
    // Lives outside the table loop because key names have to be unique across the whole
    // dictionary, while column names need to be so just within their table. In PostgreSQL an index
    // name is shared by the whole schema, so a repeated one would clash.
    std::set<std::string> indexNames;
    for (const file::TableDef *t : allTables()) {
        // Compares pointers, so the search has to return this very definition, and it must do so
        // for a lower-case name.
        EXPECT_EQ(findTable(text::lower(t->name)), t);
        ASSERT_FALSE(t->columns.empty()) << t->name;
        std::set<std::string> names;
        for (const file::ColumnDef &c : t->columns) {
            EXPECT_TRUE(names.insert(c.name).second) << t->name << "." << c.name << " twice";
            if (c.type == file::Type::CString || c.type == file::Type::String) {
                // The width is where assignment cuts a text, so a text column without one could
                // hold nothing.
                EXPECT_GT(c.width, 0) << t->name << "." << c.name;
            }
        }
        // These two are exempt because they receive the results of arbitrary SQL, as the
        // pass-through test below shows, and have no rows of their own to identify.
        if (t->name != "WQBS" && t->name != "WDUM") {
            EXPECT_NE(t->primaryKey(), nullptr) << t->name;
        }
        for (const file::KeyDef &k : t->keys)
            EXPECT_TRUE(indexNames.insert(k.name).second) << "key name " << k.name << " twice";
    }
    EXPECT_EQ(findTable("NOPE"), nullptr);
    // CTZ's 25 columns are what puts CTZI's first column at position 26 of the joined selection
    // further down.
    EXPECT_EQ(CTZRecord::table().columns.size(), 25u);
    EXPECT_EQ(WQBSRecord::table().columns.size(), 100u);
    // The vector counts from 0 while the names count from 1, so index 99 is C100.
    EXPECT_EQ(WQBSRecord::table().columns[99].name, "C100");
    EXPECT_EQ(WQBSRecord::table().columns[0].width, 255);
}

TEST(Dictionary, keysHaveTheirComponents)
{
    // One expected key. The order of `cols` matters, since it is the order in which the key sorts
    // and searches.
    struct Case { const char *table; const char *key; std::vector<std::string> cols; bool unique; };
    const Case cases[] = {
        {"CTZ", "CTZLLAVE0", {"CNSCTZ"}, true},
        {"CTZ", "CTZLLAVE", {"COMPANIA", "BODEGA", "NRO_CTZ"}, false},
        {"CTZ", "CTZLLAVE4", {"COMPANIA", "BODEGA", "IDTERCERO"}, false},
        {"CTZI", "CTZILLAVE", {"CNSCTZ", "ITEM_CTZ"}, true},
        {"CTZC", "CTZCLLAVE", {"CNSCTZ", "ITEM_CTZC"}, true},
        {"OCP", "OCPLLAVE0", {"CNSOCP"}, true},
        {"OCP", "OCPLLAVE", {"COMPANIA", "BODEGA", "NRO_OC"}, false},
        {"OCP", "OCPLLAVE4", {"COMPANIA", "BODEGA", "IDTERCERO"}, false},
        {"OCP", "OCPLLAVE1", {"COMPANIA", "BODEGA", "COMPRADOR"}, false},
        {"OCP", "OCPLLAVE2", {"COMPANIA", "BODEGA", "FORMAPAGO"}, false},
        {"OCPI", "OCPILLAVE", {"CNSOCP", "ITEM_OC"}, true},
        {"OCPI", "OCPILLAVE1", {"CNSCTZ", "ITEM_CTZ", "CNSOCP"}, false},
        {"OCPC", "OCPCLLAVE", {"CNSOCP", "ITEM_OCPC"}, true},
        {"RQU", "RQULLAVE0", {"CNSRQU"}, true},
        {"RQUI", "RQUILLAVE", {"CNSRQU", "ITEM_RQU"}, true},
        {"RMR", "RMRLLAVE0", {"CNSRMR"}, true},
        {"RMRI", "RMRILLAVE1", {"CNSOCP", "ITEM_OC", "CNSRMR", "ITEM_RMR"}, true},
        {"PRO", "PROLLAVE", {"IDTERCERO"}, true},
        {"IPF", "IPFLLAVE", {"COMPANIA", "IMPUTACION"}, true},
        {"UNC", "UNCLLAVE", {"COMPANIA", "BODEGA", "UNIDAD_DE", "UNIDAD_A"}, true},
    };
    for (const Case &c : cases) {
        const file::TableDef *t = findTable(c.table);
        ASSERT_NE(t, nullptr) << c.table;
        const file::KeyDef *k = t->key(c.key);
        ASSERT_NE(k, nullptr) << c.key;
        // Key parts hold indexes into the table's columns. They are turned into names in key
        // order, so the comparison catches swapped components as well as wrong ones.
        std::vector<std::string> cols;
        for (const file::KeyPart &p : k->parts)
            cols.push_back(t->columns[p.column].name);
        EXPECT_EQ(cols, c.cols) << c.key;
        EXPECT_EQ(k->unique, c.unique) << c.key;
    }
}

TEST(Dictionary, cstringAssignmentKeepsOneCharacterLessThanItsSize)
{
    // The same code fits in full in CTZC but loses its last character in OCPC, whose field is one
    // place shorter.
    Records rec;
    const std::string thirty = "123456789012345678901234567890";
    rec.CTZC.IMPUTACION = thirty;
    EXPECT_EQ(rec.CTZC.IMPUTACION.str(), thirty);
    rec.OCPC.IMPUTACION = rec.CTZC.IMPUTACION;
    EXPECT_EQ(rec.OCPC.IMPUTACION.str(), thirty.substr(0, 29));
    // A character of two bytes at the cut stays whole or goes whole.
    rec.OCPC.IMPUTACION = std::string(28, 'x') + "ñá";
    // The limit counts characters, not bytes: 28 x's and the ñ make 29 characters, though 30 bytes
    // in UTF-8, and the á would be the thirtieth character.
    EXPECT_EQ(rec.OCPC.IMPUTACION.str(), std::string(28, 'x') + "ñ");
    // One character is all that STATUS holds, so the second is dropped without an error.
    rec.CTZ.STATUS = "45";
    EXPECT_EQ(rec.CTZ.STATUS, "4");
    rec.OCP.DOMICILIO = std::string(300, 'd');   // STRING(255)
    EXPECT_EQ(rec.OCP.DOMICILIO.str().size(), 255u);
}

// Adds a record set and its file managers to the schema fixture, so that a test can fill `rec` and
// call `files` directly.
class DictionaryDbTest : public testsupport::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        files = std::make_unique<FileManagers>(rec, db());
    }

    // Declared before `files` because members are destroyed in reverse order, and the managers
    // work on these buffers.
    Records rec;
    std::unique_ptr<FileManagers> files;
};

TEST_P(DictionaryDbTest, schemaHoldsEveryTableAndCanBeCreatedAgain)
{
    // PostgreSQL folds unquoted names to lower case, so the catalogue has to be asked for them in
    // that form.
    for (const file::TableDef *t : allTables())
        EXPECT_TRUE(db().tableExists(isPostgres() ? text::lower(t->name) : t->name)) << t->name;
    std::string error;
    // The fixture has already created the schema, so this second call must accept the existing
    // tables and not fail on them.
    EXPECT_TRUE(createSchema(db(), &error)) << error;
    for (file::FileManager *f : files->all())
        EXPECT_EQ(f->records(), 0) << f->def().name << ": " << f->error().message;
}

TEST_P(DictionaryDbTest, quotationRoundTripWithAQuoteInItsKey)
{
    // The apostrophes would end an SQL literal early if a value were pasted in unescaped. They
    // stand in the key, so insert, fetch, update and remove all have to cope with them.
    rec.CTZ.CNSCTZ = "01'S1'0001";
    rec.CTZ.COMPANIA = "01";
    rec.CTZ.BODEGA = "01";
    rec.CTZ.NRO_CTZ = "00000017";
    rec.CTZ.IDTERCERO = "PROV'1";
    rec.CTZ.F_EMISION = 81000;
    rec.CTZ.TASA_MORA = 1.5;
    rec.CTZ.DIAS_DSCTO = 30;
    rec.CTZ.OBSERVACIONES = "Entrega en \"bodega\" 'central'";
    ASSERT_TRUE(files->CTZ.insert()) << files->CTZ.error().message;

    // Empties the buffer and sets just the key, so the values checked next can come from nowhere
    // but the database.
    rec.CTZ.clear();
    rec.CTZ.CNSCTZ = "01'S1'0001";
    ASSERT_TRUE(files->CTZ.fetch("CTZ:CTZLLAVE0")) << files->CTZ.error().message;
    EXPECT_EQ(rec.CTZ.IDTERCERO, "PROV'1");
    EXPECT_EQ(rec.CTZ.F_EMISION, 81000);
    // This date was not set before the insert, and an unset date comes back as 0.
    EXPECT_EQ(rec.CTZ.F_RESPUESTA, 0);
    EXPECT_EQ(rec.CTZ.OBSERVACIONES, "Entrega en \"bodega\" 'central'");

    rec.CTZ.STATUS = "1";
    ASSERT_TRUE(files->CTZ.update());
    rec.CTZ.clear();
    rec.CTZ.COMPANIA = "01";
    rec.CTZ.BODEGA = "01";
    rec.CTZ.NRO_CTZ = "00000017";
    // The key may be named with or without its table prefix, as the fetch above shows. CTZLLAVE is
    // not a unique key, but with a single row in the table its three components still lead to that
    // row.
    ASSERT_TRUE(files->CTZ.fetch("CTZLLAVE"));
    EXPECT_EQ(rec.CTZ.STATUS, "1");
    EXPECT_EQ(rec.CTZ.CNSCTZ, "01'S1'0001");

    ASSERT_TRUE(files->CTZ.remove());
    EXPECT_EQ(files->CTZ.records(), 0);
}

TEST_P(DictionaryDbTest, insertNamingSomeColumnsTakesDefaults)
{
    ASSERT_TRUE(db().exec("INSERT INTO CTZI (CNSCTZ, ITEM_CTZ) VALUES ('K', '0001')")) << db().error().message;
    rec.CTZI.CNSCTZ = "K";
    rec.CTZI.ITEM_CTZ = "0001";
    // A stale value put here on purpose: the fetch must overwrite it with the column's default of
    // 0, so a 5 left behind would show a field that was not filled.
    rec.CTZI.Q_COTIZ = 5;
    ASSERT_TRUE(files->CTZI.fetch("CTZILLAVE"));
    EXPECT_EQ(rec.CTZI.Q_COTIZ, 0);
    EXPECT_TRUE(rec.CTZI.ADJUDICADO.empty());
    EXPECT_EQ(rec.CTZI.F_ENTREGA, 0);
}

// Fills the awarded item of one quotation with values that name their column.
void addSelectionRows(Records &rec, FileManagers &files)
{
    // The casts give the list one element type, because the three records are different classes.
    for (file::Record *r : {static_cast<file::Record *>(&rec.CTZ), static_cast<file::Record *>(&rec.CTZI),
                            static_cast<file::Record *>(&rec.RQUI)}) {
        r->clear();
        const file::TableDef &t = r->def();
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            const file::ColumnDef &c = t.columns[i];
            // Every text column gets its own table and column name, such as CTZI.DESCRIPCION, cut
            // to its width if need be. Columns of other types stay as clear() left them.
            if (c.type == file::Type::CString || c.type == file::Type::String)
                r->setText(int(i), t.name + "." + c.name);
        }
    }
    // The joining columns must be set again after the loop. With their generated texts, CTZ.CNSCTZ
    // and CTZI.CNSCTZ would differ and the join would find nothing. Q1 ties the item to its
    // quotation, R1 with 0001 ties it to its requisition item, and status 4 passes the filter.
    rec.CTZ.CNSCTZ = "Q1";
    rec.CTZ.STATUS = "4";
    rec.CTZ.TIPO_REQ = "S";
    rec.CTZ.DIAS_DSCTO = 15;
    rec.CTZ.TASA_MORA = 2.5;
    rec.CTZ.PORC_DSCTO = 10;
    rec.CTZI.CNSCTZ = "Q1";
    rec.CTZI.ITEM_CTZ = "0007";
    rec.CTZI.CNSRQU = "R1";
    rec.CTZI.ITEM_RQU = "0001";
    rec.CTZI.ADJUDICADO = "4";
    rec.CTZI.Q_COTIZ = 12.5;
    rec.CTZI.Q_OFRECIDA = 11;
    rec.CTZI.PCIO_UNT_OFR = 1000.25;
    rec.CTZI.DIAS_ENTR = 8;
    rec.RQUI.CNSRQU = "R1";
    rec.RQUI.ITEM_RQU = "0001";
    ASSERT_TRUE(files.CTZ.insert()) << files.CTZ.error().message;
    ASSERT_TRUE(files.CTZI.insert()) << files.CTZI.error().message;
    ASSERT_TRUE(files.RQUI.insert()) << files.RQUI.error().message;
}

// SELECT * returns the columns of CTZ, CTZI and RQUI in that order, so both the order of the FROM
// list and that of the table definitions fix the positions.
const char *const kSelection = " SELECT * FROM CTZ,CTZI,RQUI  WHERE  CTZ.CNSCTZ = CTZI.CNSCTZ AND  CTZI.CNSRQU = "
                               "RQUI.CNSRQU AND  CTZI.ITEM_RQU = RQUI.ITEM_RQU AND  CTZ.STATUS = '4'";

TEST_P(DictionaryDbTest, orderSelectionColumnsSitAtTheirPositions)
{
    addSelectionRows(rec, *files);
    std::unique_ptr<db::Cursor> cur = db().query(kSelection);
    ASSERT_TRUE(cur) << db().error().message;
    ASSERT_TRUE(cur->next()) << cur->error().message;
    // The check is for at least 78 because RQUI, the last table, may have more columns without
    // moving those before them.
    ASSERT_GE(cur->columnCount(), 78);

    // The positions the order generation reads.
    const std::map<int, std::string> read = {
        {1, "CNSCTZ"}, {2, "COMPANIA"}, {3, "BODEGA"}, {5, "IDTERCERO"}, {6, "VIA"}, {8, "COMPRADOR"},
        {14, "FORMAPAGO"}, {15, "DIAS_DSCTO"}, {16, "TASA_MORA"}, {17, "PORC_DSCTO"}, {19, "TIPO_REQ"},
        {26, "CNSCTZ"}, {27, "ITEM_CTZ"}, {32, "ARTICULO"}, {33, "DESCRIPCION"}, {34, "UNDCIAL"},
        {35, "Q_COTIZ"}, {36, "Q_OFRECIDA"}, {37, "Q_RECIBIDA"}, {38, "ADJUDICADO"}, {39, "UND_OFR"},
        {40, "PCIO_UNT_OFR"}, {41, "MONEDA_OFR"}, {42, "DIAS_ENTR"},
        {65, "AREA"}, {66, "DPTO"}, {67, "CCOSTO"}, {68, "PROYECTO"}, {69, "SECCION"}, {70, "SUCURSAL"},
        {71, "UBICACION"}, {72, "GRUPO"}, {73, "SUBGRUPO"}, {74, "PRODUCTO"}, {75, "IDTERCERO"},
        {76, "NIVEL"}, {77, "DIVISION"}, {78, "SUBDIVISION"}};
    // Positions count from 1 and the cursor from 0, so position 14 is columnName(13). Names are
    // raised to upper case because PostgreSQL reports them in lower case.
    for (const auto &[pos, name] : read)
        EXPECT_EQ(text::upper(cur->columnName(pos - 1)), name) << "position " << pos;

    // Every position 1..78 is the dictionary's column order of the three tables.
    std::vector<std::string> dictionary;
    // Lists the tables in the order of the FROM clause, so the joined names can be compared with
    // the result position by position.
    for (const file::TableDef *t : {&CTZRecord::table(), &CTZIRecord::table(), &RQUIRecord::table()})
        for (const file::ColumnDef &c : t->columns)
            dictionary.push_back(c.name);
    for (int pos = 1; pos <= 78; ++pos)
        EXPECT_EQ(text::upper(cur->columnName(pos - 1)), dictionary[pos - 1]) << "position " << pos;
    // The text values confirm which table each position comes from.
    EXPECT_EQ(cur->text(18), "S");
    // Index 32 is position 33. Names alone would not settle the origin, since CNSCTZ occurs at 1
    // and 26 and IDTERCERO at 5 and 75, but the stored texts also name their table.
    EXPECT_EQ(cur->text(32), "CTZI.DESCRIPCION");
    EXPECT_EQ(cur->text(64), "RQUI.AREA");
    EXPECT_EQ(cur->text(77), "RQUI.SUBDIVISION");
}

TEST_P(DictionaryDbTest, passThroughThroughWqbsGivesEveryColumnAsText)
{
    addSelectionRows(rec, *files);
    // sql() starts the query and next() moves one row into the buffer. WQBS.col counts from 1, so
    // its numbers are the positions checked in the previous test.
    ASSERT_TRUE(files->WQBS.sql(kSelection)) << files->WQBS.error().message;
    ASSERT_TRUE(files->WQBS.next());
    const WQBSRecord &w = rec.WQBS;
    EXPECT_EQ(w.col(1), "Q1");
    EXPECT_EQ(w.col(2), "CTZ.COMPANIA");
    EXPECT_EQ(w.col(19), "S");
    EXPECT_EQ(std::stoi(std::string(w.col(15).str())), 15);
    // Numbers arrive as text and are parsed before comparing, so the test does not depend on
    // whether 2.5 is written with further zeros.
    EXPECT_DOUBLE_EQ(std::stod(w.col(16).str()), 2.5);
    EXPECT_EQ(w.col(27), "0007");
    EXPECT_DOUBLE_EQ(std::stod(w.col(35).str()), 12.5);
    EXPECT_DOUBLE_EQ(std::stod(w.col(40).str()), 1000.25);
    EXPECT_EQ(std::stoi(w.col(42).str()), 8);
    EXPECT_EQ(w.col(65), "RQUI.AREA");
    EXPECT_EQ(w.col(74), "RQUI.PRODUCTO");
    EXPECT_EQ(w.col(77), "RQUI.DIVISION");
    EXPECT_EQ(w.col(78), "RQUI.SUBDIVISION");
    EXPECT_TRUE(w.col(9).empty()) << "no date reads as blank";
    // One quotation, one item and one requisition item join to a single row, so a second would
    // mean that a join condition was lost.
    EXPECT_FALSE(files->WQBS.next());

    // An UPDATE through WQBS, then the items of the quotation through CTZI.
    ASSERT_TRUE(files->WQBS.sql(" UPDATE CTZI SET ADJUDICADO = '5' WHERE CTZI.CNSCTZ = 'Q1'"));
    // Read through its own manager, the row lands in typed fields, so Q_COTIZ can be compared as a
    // number again.
    ASSERT_TRUE(files->CTZI.sql("SELECT * FROM CTZI  WHERE  CTZI.CNSCTZ =  'Q1' ORDER BY CTZI.CNSCTZ"));
    ASSERT_TRUE(files->CTZI.next());
    EXPECT_EQ(rec.CTZI.ADJUDICADO, "5");
    EXPECT_DOUBLE_EQ(rec.CTZI.Q_COTIZ, 12.5);
    EXPECT_EQ(rec.CTZI.DIAS_ENTR, 8);
    EXPECT_FALSE(files->CTZI.next());

    // The quoted text is a value, not a column: addSelectionRows stored the name CTZ.COMPANIA in
    // that field, so the one quotation matches and the count arrives in C1 as text.
    ASSERT_TRUE(files->WDUM.sql(" SELECT COUNT(*)  FROM CTZ  WHERE  CTZ.COMPANIA =  'CTZ.COMPANIA'"));
    ASSERT_TRUE(files->WDUM.next());
    EXPECT_EQ(rec.WDUM.C1, "1");
}

TRAVO_INSTANTIATE_DB_TESTS(DictionaryDbTest);

} // namespace
