/*
 * Declares, for each record type, its table: the name, the columns tied to the record's members,
 * and the keys. Each table() builds its definition in a function-local static on the first call
 * and returns that same object from then on. Schema.cpp reads definitions through allTables() to
 * compare, create and rebuild tables, so a line changed here changes what a database is expected
 * to hold. Such a change also needs a higher kSchemaVersion, because checkForOpen accepts a
 * database of the current version without comparing its tables.
 */
#include "host/dictionary/Records.h"

// Table metadata of every record buffer; column order = member order.

namespace host {

using file::TableBuilder;

// The primary is CTZLLAVE0; CTZLLAVE, without a number, is a secondary key. OCP, RQU, RMR and VSV
// are named the same way, so the plain name does not mark the primary. A key whose columns change
// needs a new name as well, because inspect looks for indexes by name only.
const file::TableDef &CTZRecord::table()
{
    // Columns come out in the order of these calls. Counting from 0, STATUS is column 17; a column
    // put in before it moves it to 18, so code that reads by position must change with it, and
    // upgradeLayout makes the table again in a database that lacks the new column.
    static const file::TableDef t = TableBuilder<CTZRecord>("CTZ")
        .text("CNSCTZ", &CTZRecord::CNSCTZ)
        .text("COMPANIA", &CTZRecord::COMPANIA)
        .text("BODEGA", &CTZRecord::BODEGA)
        .text("NRO_CTZ", &CTZRecord::NRO_CTZ)
        .text("IDTERCERO", &CTZRecord::IDTERCERO)
        .text("VIA", &CTZRecord::VIA)
        .text("TRAMITE", &CTZRecord::TRAMITE)
        .text("COMPRADOR", &CTZRecord::COMPRADOR)
        .date("F_EMISION", &CTZRecord::F_EMISION)
        .date("F_CIERRE", &CTZRecord::F_CIERRE)
        .integer("H_CIERRE", &CTZRecord::H_CIERRE)
        .date("F_RESPUESTA", &CTZRecord::F_RESPUESTA)
        .date("F_VALIDEZ", &CTZRecord::F_VALIDEZ)
        .text("FORMAPAGO", &CTZRecord::FORMAPAGO)
        .integer("DIAS_DSCTO", &CTZRecord::DIAS_DSCTO)
        .real("TASA_MORA", &CTZRecord::TASA_MORA)
        .real("PORC_DSCTO", &CTZRecord::PORC_DSCTO)
        .text("STATUS", &CTZRecord::STATUS)
        .text("TIPO_REQ", &CTZRecord::TIPO_REQ)
        .text("USUARIO", &CTZRecord::USUARIO)
        .text("PRIORIDAD", &CTZRecord::PRIORIDAD)
        .text("OBSERVACIONES", &CTZRecord::OBSERVACIONES)
        .text("CONTACTO", &CTZRecord::CONTACTO)
        .text("E_MAIL", &CTZRecord::E_MAIL)
        .date("F_IMPRESION", &CTZRecord::F_IMPRESION)
        .primary("CTZLLAVE0", {"CNSCTZ"})
        .key("CTZLLAVE", {"COMPANIA", "BODEGA", "NRO_CTZ"}, false)
        .key("CTZLLAVE4", {"COMPANIA", "BODEGA", "IDTERCERO"}, false)
        .key("CTZLLAVE5", {"COMPANIA", "BODEGA", "STATUS"}, false);
    // t is static, so the reference stays valid after the return and its address can be kept, as
    // the pointers in allTables() need.
    return t;
}

// The primary starts with CNSCTZ, so the lines of one CTZ row are found by its first column and
// told apart by ITEM_CTZ. CTZILLAVE1 uses the two columns of RQUI's primary and leads from an RQUI
// row to the CTZI rows that name it; the primary lets several of them name the same one.
const file::TableDef &CTZIRecord::table()
{
    // COMPANIA and BODEGA stand here as well as in CTZ, so a line can be read by them without its
    // CTZ row. OCPI has no such columns.
    static const file::TableDef t = TableBuilder<CTZIRecord>("CTZI")
        .text("CNSCTZ", &CTZIRecord::CNSCTZ)
        .text("ITEM_CTZ", &CTZIRecord::ITEM_CTZ)
        .text("CNSRQU", &CTZIRecord::CNSRQU)
        .text("ITEM_RQU", &CTZIRecord::ITEM_RQU)
        .text("COMPANIA", &CTZIRecord::COMPANIA)
        .text("BODEGA", &CTZIRecord::BODEGA)
        .text("ARTICULO", &CTZIRecord::ARTICULO)
        .text("DESCRIPCION", &CTZIRecord::DESCRIPCION)
        .text("UNDCIAL", &CTZIRecord::UNDCIAL)
        .real("Q_COTIZ", &CTZIRecord::Q_COTIZ)
        .real("Q_OFRECIDA", &CTZIRecord::Q_OFRECIDA)
        .real("Q_RECIBIDA", &CTZIRecord::Q_RECIBIDA)
        .text("ADJUDICADO", &CTZIRecord::ADJUDICADO)
        .text("UND_OFR", &CTZIRecord::UND_OFR)
        .real("PCIO_UNT_OFR", &CTZIRecord::PCIO_UNT_OFR)
        .text("MONEDA_OFR", &CTZIRecord::MONEDA_OFR)
        .integer("DIAS_ENTR", &CTZIRecord::DIAS_ENTR)
        .real("KG_NETOS", &CTZIRecord::KG_NETOS)
        .real("KG_BRUTOS", &CTZIRecord::KG_BRUTOS)
        .real("N_BULTOS", &CTZIRecord::N_BULTOS)
        .real("PORC_DSCTO", &CTZIRecord::PORC_DSCTO)
        .real("PORC_IVA", &CTZIRecord::PORC_IVA)
        .text("MARCA", &CTZIRecord::MARCA)
        .text("REFERENCIA", &CTZIRecord::REFERENCIA)
        .date("F_ENTREGA", &CTZIRecord::F_ENTREGA)
        .text("PAIS_ORIGEN", &CTZIRecord::PAIS_ORIGEN)
        .text("OBSERVACIONES", &CTZIRecord::OBSERVACIONES)
        .primary("CTZILLAVE", {"CNSCTZ", "ITEM_CTZ"})
        .key("CTZILLAVE1", {"CNSRQU", "ITEM_RQU"}, false)
        .key("CTZILLAVE2", {"ARTICULO"}, false);
    return t;
}

// ITEM_CTZC tells rows apart within one CNSCTZ, so the same value can occur again under another.
// There is no COMPANIA column, while the primary of IPF starts with one: matching IMPUTACION
// against IPF takes the COMPANIA of the CTZ row.
const file::TableDef &CTZCRecord::table()
{
    static const file::TableDef t = TableBuilder<CTZCRecord>("CTZC")
        .text("CNSCTZ", &CTZCRecord::CNSCTZ)
        .text("ITEM_CTZC", &CTZCRecord::ITEM_CTZC)
        .text("IMPUTACION", &CTZCRecord::IMPUTACION)
        .real("COSTO", &CTZCRecord::COSTO)
        .text("CLASE", &CTZCRecord::CLASE)
        .text("CONCEPTO", &CTZCRecord::CONCEPTO)
        .text("DBCR", &CTZCRecord::DBCR)
        .primary("CTZCLLAVE", {"CNSCTZ", "ITEM_CTZC"});
    return t;
}

// The four secondary keys share the leading columns COMPANIA and BODEGA, so they serve searches
// that fix both. A search by IDTERCERO alone cannot use the leading columns of OCPLLAVE4.
const file::TableDef &OCPRecord::table()
{
    // DOMICILIO is declared with string() while its neighbours use text(). The call goes with the
    // type of the member it points to, so a member that changes type needs its call looked at too.
    static const file::TableDef t = TableBuilder<OCPRecord>("OCP")
        .text("CNSOCP", &OCPRecord::CNSOCP)
        .text("COMPANIA", &OCPRecord::COMPANIA)
        .text("BODEGA", &OCPRecord::BODEGA)
        .text("NRO_OC", &OCPRecord::NRO_OC)
        .text("IDTERCERO", &OCPRecord::IDTERCERO)
        .date("F_EMISION", &OCPRecord::F_EMISION)
        .text("TRAMITE", &OCPRecord::TRAMITE)
        .text("DESPACHAR", &OCPRecord::DESPACHAR)
        .text("CONSIGNAR", &OCPRecord::CONSIGNAR)
        .text("TRANSPORTA", &OCPRecord::TRANSPORTA)
        .text("EMBARCA", &OCPRecord::EMBARCA)
        .text("VIA", &OCPRecord::VIA)
        .text("COMPRADOR", &OCPRecord::COMPRADOR)
        .text("ANX1", &OCPRecord::ANX1)
        .text("ANX2", &OCPRecord::ANX2)
        .text("ANX3", &OCPRecord::ANX3)
        .text("ANX4", &OCPRecord::ANX4)
        .text("ANX5", &OCPRecord::ANX5)
        .text("ANX6", &OCPRecord::ANX6)
        .text("FORMAPAGO", &OCPRecord::FORMAPAGO)
        .integer("DIAS_DSCTO", &OCPRecord::DIAS_DSCTO)
        .real("TASA_MORA", &OCPRecord::TASA_MORA)
        .real("PORC_DSCTO", &OCPRecord::PORC_DSCTO)
        .real("QT_OC", &OCPRecord::QT_OC)
        .real("QT_RECIBIDA", &OCPRecord::QT_RECIBIDA)
        .text("IND_IMP", &OCPRecord::IND_IMP)
        .text("TIPO_REQ", &OCPRecord::TIPO_REQ)
        .text("CARGOD", &OCPRecord::CARGOD)
        .text("USUARIO", &OCPRecord::USUARIO)
        .text("GRUPOUS", &OCPRecord::GRUPOUS)
        .text("OBSERVACIONES", &OCPRecord::OBSERVACIONES)
        .text("CCOSTO", &OCPRecord::CCOSTO)
        .text("PRODUCTO", &OCPRecord::PRODUCTO)
        .text("MNJ_CONVENIO", &OCPRecord::MNJ_CONVENIO)
        .text("CONVENIO", &OCPRecord::CONVENIO)
        .text("CPTCONVENIO", &OCPRecord::CPTCONVENIO)
        .date("FDESDE", &OCPRecord::FDESDE)
        .date("FHASTA", &OCPRecord::FHASTA)
        .string("DOMICILIO", &OCPRecord::DOMICILIO)
        .date("FENTREGA", &OCPRecord::FENTREGA)
        .integer("CNSEMPZ", &OCPRecord::CNSEMPZ)
        .text("AUTORIZA", &OCPRecord::AUTORIZA)
        .text("IDSUCURSAL", &OCPRecord::IDSUCURSAL)
        .text("CONTACTO_DESP", &OCPRecord::CONTACTO_DESP)
        .text("NROCONTRATO", &OCPRecord::NROCONTRATO)
        .integer("DIAS_ENTREGA", &OCPRecord::DIAS_ENTREGA)
        .primary("OCPLLAVE0", {"CNSOCP"})
        .key("OCPLLAVE", {"COMPANIA", "BODEGA", "NRO_OC"}, false)
        .key("OCPLLAVE4", {"COMPANIA", "BODEGA", "IDTERCERO"}, false)
        .key("OCPLLAVE1", {"COMPANIA", "BODEGA", "COMPRADOR"}, false)
        .key("OCPLLAVE2", {"COMPANIA", "BODEGA", "FORMAPAGO"}, false);
    return t;
}

// OCPILLAVE1 begins with the two columns of CTZI's primary and so leads from a CTZI row to the
// OCPI rows that name it. It goes on with CNSOCP but not ITEM_OC, so two lines of one OCP row may
// share all three values.
const file::TableDef &OCPIRecord::table()
{
    // A line has no COMPANIA or BODEGA and gets them from the OCP row with its CNSOCP. The primary
    // of ART needs both besides ARTICULO, so ARTICULO alone does not settle one ART row, and
    // OCPILLAVE2 gathers lines whatever their BODEGA.
    static const file::TableDef t = TableBuilder<OCPIRecord>("OCPI")
        .text("CNSOCP", &OCPIRecord::CNSOCP)
        .text("ITEM_OC", &OCPIRecord::ITEM_OC)
        .text("ARTICULO", &OCPIRecord::ARTICULO)
        .text("DESCRIPCION", &OCPIRecord::DESCRIPCION)
        .real("Q_OC", &OCPIRecord::Q_OC)
        .real("Q_RECIBIDA", &OCPIRecord::Q_RECIBIDA)
        .text("ARANCEL", &OCPIRecord::ARANCEL)
        .text("UNDCIAL", &OCPIRecord::UNDCIAL)
        .real("PCIO_UNT", &OCPIRecord::PCIO_UNT)
        .text("MONEDA", &OCPIRecord::MONEDA)
        .integer("DIAS_ENTR", &OCPIRecord::DIAS_ENTR)
        .text("CNSCTZ", &OCPIRecord::CNSCTZ)
        .text("ITEM_CTZ", &OCPIRecord::ITEM_CTZ)
        .text("OBSERVACIONES", &OCPIRecord::OBSERVACIONES)
        .text("AREA", &OCPIRecord::AREA)
        .text("DPTO", &OCPIRecord::DPTO)
        .text("CCOSTO", &OCPIRecord::CCOSTO)
        .text("PROYECTO", &OCPIRecord::PROYECTO)
        .text("SECCION", &OCPIRecord::SECCION)
        .text("SUCURSAL", &OCPIRecord::SUCURSAL)
        .text("UBICACION", &OCPIRecord::UBICACION)
        .text("GRUPO", &OCPIRecord::GRUPO)
        .text("SUBGRUPO", &OCPIRecord::SUBGRUPO)
        .text("PRODUCTO", &OCPIRecord::PRODUCTO)
        .text("IDTERCERO", &OCPIRecord::IDTERCERO)
        .text("NIVEL", &OCPIRecord::NIVEL)
        .text("DIVISION", &OCPIRecord::DIVISION)
        .text("SUBDIVISION", &OCPIRecord::SUBDIVISION)
        .text("IPF_IVA", &OCPIRecord::IPF_IVA)
        .text("CPTORETEN", &OCPIRecord::CPTORETEN)
        .real("TASA", &OCPIRecord::TASA)
        .real("BASE", &OCPIRecord::BASE)
        .real("PORC_DESCUENTO", &OCPIRecord::PORC_DESCUENTO)
        .text("MNJ_CONVENIO", &OCPIRecord::MNJ_CONVENIO)
        .text("CONVENIO", &OCPIRecord::CONVENIO)
        .text("CPTCONVENIO", &OCPIRecord::CPTCONVENIO)
        .integer("CNSEMPZ", &OCPIRecord::CNSEMPZ)
        .text("CDGCIA", &OCPIRecord::CDGCIA)
        .primary("OCPILLAVE", {"CNSOCP", "ITEM_OC"})
        .key("OCPILLAVE1", {"CNSCTZ", "ITEM_CTZ", "CNSOCP"}, false)
        .key("OCPILLAVE2", {"ARTICULO"}, false);
    return t;
}

// These rows hang from an OCP row and not from one of its OCPI lines: there is no ITEM_OC, and
// ITEM_OCPC counts on its own. Apart from the names of the first two columns, the layout is that
// of CTZC, in the same order.
const file::TableDef &OCPCRecord::table()
{
    static const file::TableDef t = TableBuilder<OCPCRecord>("OCPC")
        .text("CNSOCP", &OCPCRecord::CNSOCP)
        .text("ITEM_OCPC", &OCPCRecord::ITEM_OCPC)
        .text("IMPUTACION", &OCPCRecord::IMPUTACION)
        .real("COSTO", &OCPCRecord::COSTO)
        .text("CLASE", &OCPCRecord::CLASE)
        .text("CONCEPTO", &OCPCRecord::CONCEPTO)
        .text("DBCR", &OCPCRecord::DBCR)
        .primary("OCPCLLAVE", {"CNSOCP", "ITEM_OCPC"});
    return t;
}

// RQUI and CTZI point to a row by CNSRQU, the whole primary. NRO_RQU is searched through RQULLAVE
// together with COMPANIA and BODEGA; it is outside the primary, which therefore does not keep it
// from repeating.
const file::TableDef &RQURecord::table()
{
    static const file::TableDef t = TableBuilder<RQURecord>("RQU")
        .text("CNSRQU", &RQURecord::CNSRQU)
        .text("COMPANIA", &RQURecord::COMPANIA)
        .text("BODEGA", &RQURecord::BODEGA)
        .text("NRO_RQU", &RQURecord::NRO_RQU)
        .date("F_RQU", &RQURecord::F_RQU)
        .text("SOLICITANTE", &RQURecord::SOLICITANTE)
        .text("TIPO_REQ", &RQURecord::TIPO_REQ)
        .text("STATUS", &RQURecord::STATUS)
        .text("OBSERVACIONES", &RQURecord::OBSERVACIONES)
        .primary("RQULLAVE0", {"CNSRQU"})
        .key("RQULLAVE", {"COMPANIA", "BODEGA", "NRO_RQU"}, false);
    return t;
}

// STATUS belongs to the line and is separate from RQU.STATUS, so lines under one CNSRQU can
// differ. No secondary key is declared: a search by ARTICULO or STATUS finds no index in this
// definition.
const file::TableDef &RQUIRecord::table()
{
    // The fourteen columns from AREA to SUBDIVISION have the same names and order as in OCPI. A
    // change to one of the two lists ends that match.
    static const file::TableDef t = TableBuilder<RQUIRecord>("RQUI")
        .text("CNSRQU", &RQUIRecord::CNSRQU)
        .text("ITEM_RQU", &RQUIRecord::ITEM_RQU)
        .text("UPG", &RQUIRecord::UPG)
        .text("COMPANIA", &RQUIRecord::COMPANIA)
        .text("BODEGA", &RQUIRecord::BODEGA)
        .text("ARTICULO", &RQUIRecord::ARTICULO)
        .text("DESCRIPCION", &RQUIRecord::DESCRIPCION)
        .text("UNDCIAL", &RQUIRecord::UNDCIAL)
        .real("Q_REQUERIDA", &RQUIRecord::Q_REQUERIDA)
        .real("Q_APROBADA", &RQUIRecord::Q_APROBADA)
        .date("F_REQUERIDA", &RQUIRecord::F_REQUERIDA)
        .text("STATUS", &RQUIRecord::STATUS)
        .text("AREA", &RQUIRecord::AREA)
        .text("DPTO", &RQUIRecord::DPTO)
        .text("CCOSTO", &RQUIRecord::CCOSTO)
        .text("PROYECTO", &RQUIRecord::PROYECTO)
        .text("SECCION", &RQUIRecord::SECCION)
        .text("SUCURSAL", &RQUIRecord::SUCURSAL)
        .text("UBICACION", &RQUIRecord::UBICACION)
        .text("GRUPO", &RQUIRecord::GRUPO)
        .text("SUBGRUPO", &RQUIRecord::SUBGRUPO)
        .text("PRODUCTO", &RQUIRecord::PRODUCTO)
        .text("IDTERCERO", &RQUIRecord::IDTERCERO)
        .text("NIVEL", &RQUIRecord::NIVEL)
        .text("DIVISION", &RQUIRecord::DIVISION)
        .text("SUBDIVISION", &RQUIRecord::SUBDIVISION)
        .text("OBSERVACIONES", &RQUIRecord::OBSERVACIONES)
        .primary("RQUILLAVE", {"CNSRQU", "ITEM_RQU"});
    return t;
}

// The column RMR has the table's own name but does not identify the row; CNSRMR does. CNSOCP
// matches the primary of OCP by itself, while NRO_OC needs COMPANIA and BODEGA beside it to use
// OCPLLAVE.
const file::TableDef &RMRRecord::table()
{
    static const file::TableDef t = TableBuilder<RMRRecord>("RMR")
        .text("CNSRMR", &RMRRecord::CNSRMR)
        .text("COMPANIA", &RMRRecord::COMPANIA)
        .text("BODEGA", &RMRRecord::BODEGA)
        .text("RMR", &RMRRecord::RMR)
        .text("NRO_OC", &RMRRecord::NRO_OC)
        .date("F_RMR", &RMRRecord::F_RMR)
        .text("IDTERCERO", &RMRRecord::IDTERCERO)
        .text("CNSOCP", &RMRRecord::CNSOCP)
        .text("OBSERVACIONES", &RMRRecord::OBSERVACIONES)
        .primary("RMRLLAVE0", {"CNSRMR"})
        .key("RMRLLAVE", {"COMPANIA", "BODEGA", "RMR"}, false);
    return t;
}

// RMRILLAVE1 starts with the primary of OCPI, so it gathers the rows received against one order
// line. A line received in two parts has two rows with equal CNSOCP and ITEM_OC and a different
// CNSRMR or ITEM_RMR. The key ends with both columns of the primary, so its whole value cannot
// repeat, which agrees with the true given to it.
const file::TableDef &RMRIRecord::table()
{
    static const file::TableDef t = TableBuilder<RMRIRecord>("RMRI")
        .text("CNSRMR", &RMRIRecord::CNSRMR)
        .text("ITEM_RMR", &RMRIRecord::ITEM_RMR)
        .real("Q_RECIBIDA", &RMRIRecord::Q_RECIBIDA)
        .text("CNSOCP", &RMRIRecord::CNSOCP)
        .text("ITEM_OC", &RMRIRecord::ITEM_OC)
        .text("ARTICULO", &RMRIRecord::ARTICULO)
        .text("UNDCIAL", &RMRIRecord::UNDCIAL)
        .primary("RMRILLAVE", {"CNSRMR", "ITEM_RMR"})
        .key("RMRILLAVE1", {"CNSOCP", "ITEM_OC", "CNSRMR", "ITEM_RMR"}, true);
    return t;
}

// COMPANIA is not a column here, so one row serves whichever COMPANIA names its IDTERCERO.
// PROLLAVE1 is for searching by RAZONSOCIAL, which the primary leaves free to repeat under another
// IDTERCERO.
const file::TableDef &PRORecord::table()
{
    static const file::TableDef t = TableBuilder<PRORecord>("PRO")
        .text("IDTERCERO", &PRORecord::IDTERCERO)
        .text("RAZONSOCIAL", &PRORecord::RAZONSOCIAL)
        .text("NIT", &PRORecord::NIT)
        .text("DIRECCION", &PRORecord::DIRECCION)
        .text("TELEFONOS", &PRORecord::TELEFONOS)
        .text("CIUDAD", &PRORecord::CIUDAD)
        .text("CONTACTO", &PRORecord::CONTACTO)
        .text("E_MAIL", &PRORecord::E_MAIL)
        .primary("PROLLAVE", {"IDTERCERO"})
        .key("PROLLAVE1", {"RAZONSOCIAL"}, false);
    return t;
}

// COMPANIA and BODEGA lead the primary, so one UNIDAD can have a different DESCRIPCION in another
// BODEGA, and finding a single row takes all three values.
const file::TableDef &UNIRecord::table()
{
    static const file::TableDef t = TableBuilder<UNIRecord>("UNI")
        .text("COMPANIA", &UNIRecord::COMPANIA)
        .text("BODEGA", &UNIRecord::BODEGA)
        .text("UNIDAD", &UNIRecord::UNIDAD)
        .text("DESCRIPCION", &UNIRecord::DESCRIPCION)
        .primary("UNILLAVE", {"COMPANIA", "BODEGA", "UNIDAD"});
    return t;
}

// MONEDA is the whole primary, so its codes are common to every COMPANIA, unlike those of UNI.
// TRAVO_TASA keeps its rates under the same column name.
const file::TableDef &MNDRecord::table()
{
    static const file::TableDef t = TableBuilder<MNDRecord>("MND")
        .text("MONEDA", &MNDRecord::MONEDA)
        .text("DESCRIPCION", &MNDRecord::DESCRIPCION)
        .text("SIMBOLO", &MNDRecord::SIMBOLO)
        .primary("MNDLLAVE", {"MONEDA"});
    return t;
}

// Table and column are both called VIA, but they are separate strings here: renaming one leaves
// the other as it was, and VIALLAVE names the column.
const file::TableDef &VIARecord::table()
{
    static const file::TableDef t = TableBuilder<VIARecord>("VIA")
        .text("VIA", &VIARecord::VIA)
        .text("DESCRIPCION", &VIARecord::DESCRIPCION)
        .primary("VIALLAVE", {"VIA"});
    return t;
}

// COMPANIA is outside the primary, so an IDFUNCIONARIO has one row and a single COMPANIA.
// FUNLLAVE1 puts CATEGORIA first, which gives the rows of one CATEGORIA in NOMBRE order.
const file::TableDef &FUNRecord::table()
{
    static const file::TableDef t = TableBuilder<FUNRecord>("FUN")
        .text("IDFUNCIONARIO", &FUNRecord::IDFUNCIONARIO)
        .text("NOMBRE", &FUNRecord::NOMBRE)
        .text("CATEGORIA", &FUNRecord::CATEGORIA)
        .text("COMPANIA", &FUNRecord::COMPANIA)
        .text("E_MAIL", &FUNRecord::E_MAIL)
        .primary("FUNLLAVE", {"IDFUNCIONARIO"})
        .key("FUNLLAVE1", {"CATEGORIA", "NOMBRE"}, false);
    return t;
}

// CTZ and OCP carry FORMAPAGO but also their own DIAS_DSCTO, TASA_MORA and PORC_DSCTO, so a change
// to DIAS here does not by itself alter those rows.
const file::TableDef &FPFRecord::table()
{
    static const file::TableDef t = TableBuilder<FPFRecord>("FPF")
        .text("FORMAPAGO", &FPFRecord::FORMAPAGO)
        .text("DESCRIPCION", &FPFRecord::DESCRIPCION)
        .text("TIPO", &FPFRecord::TIPO)
        .integer("DIAS", &FPFRecord::DIAS)
        .primary("FPFLLAVE", {"FORMAPAGO"});
    return t;
}

// The same IMPUTACION can stand under several COMPANIA values. CTZC and OCPC have a DBCR column
// too, so a row there keeps its own value when the one here changes.
const file::TableDef &IPFRecord::table()
{
    static const file::TableDef t = TableBuilder<IPFRecord>("IPF")
        .text("COMPANIA", &IPFRecord::COMPANIA)
        .text("IMPUTACION", &IPFRecord::IMPUTACION)
        .text("DESCRIPCION", &IPFRecord::DESCRIPCION)
        .text("DBCR", &IPFRecord::DBCR)
        .primary("IPFLLAVE", {"COMPANIA", "IMPUTACION"});
    return t;
}

// ARTICULO comes third in the primary: "X" in BODEGA "A" and "X" in BODEGA "B" are two rows, each
// with its own UNIDAD and DESCRIPCION. A search by ARTICULO alone cannot use the leading columns.
const file::TableDef &ARTRecord::table()
{
    static const file::TableDef t = TableBuilder<ARTRecord>("ART")
        .text("COMPANIA", &ARTRecord::COMPANIA)
        .text("BODEGA", &ARTRecord::BODEGA)
        .text("ARTICULO", &ARTRecord::ARTICULO)
        .text("UNIDAD", &ARTRecord::UNIDAD)
        .text("DESCRIPCION", &ARTRecord::DESCRIPCION)
        .primary("ARTLLAVE", {"COMPANIA", "BODEGA", "ARTICULO"});
    return t;
}

// The direction is part of the primary: from "KG" to "G" and from "G" to "KG" are two different
// rows, each with its own FACTOR, and nothing in this definition makes one the inverse of the
// other.
const file::TableDef &UNCRecord::table()
{
    static const file::TableDef t = TableBuilder<UNCRecord>("UNC")
        .text("COMPANIA", &UNCRecord::COMPANIA)
        .text("BODEGA", &UNCRecord::BODEGA)
        .text("UNIDAD_DE", &UNCRecord::UNIDAD_DE)
        .text("UNIDAD_A", &UNCRecord::UNIDAD_A)
        .real("FACTOR", &UNCRecord::FACTOR)
        .primary("UNCLLAVE", {"COMPANIA", "BODEGA", "UNIDAD_DE", "UNIDAD_A"});
    return t;
}

// PLTLLAVE1 lists PLANTILLA after TIPO, so the rows of one TIPO come in PLANTILLA order. PLANTILLA
// is the primary by itself, so the pair cannot repeat, which agrees with the true given to the
// key.
const file::TableDef &PLTRecord::table()
{
    static const file::TableDef t = TableBuilder<PLTRecord>("PLT")
        .text("PLANTILLA", &PLTRecord::PLANTILLA)
        .text("TIPO", &PLTRecord::TIPO)
        .text("DESCRIPCION", &PLTRecord::DESCRIPCION)
        .primary("PLTLLAVE", {"PLANTILLA"})
        .key("PLTLLAVE1", {"TIPO", "PLANTILLA"}, true);
    return t;
}

// One row for each COMPANIA holds a single FORMATO_CTZ and a single FORMATO_OCP. A choice by
// BODEGA would need that column in the primary as well.
const file::TableDef &VCORecord::table()
{
    static const file::TableDef t = TableBuilder<VCORecord>("VCO")
        .text("COMPANIA", &VCORecord::COMPANIA)
        .text("FORMATO_CTZ", &VCORecord::FORMATO_CTZ)
        .text("FORMATO_OCP", &VCORecord::FORMATO_OCP)
        .primary("VCOLLAVE", {"COMPANIA"});
    return t;
}

// The primary has no date, so a new PORCENTAJE takes the place of the old one and earlier values
// are not kept, unlike the rates in TRAVO_TASA.
const file::TableDef &TRFRecord::table()
{
    static const file::TableDef t = TableBuilder<TRFRecord>("TRF")
        .text("ARANCEL", &TRFRecord::ARANCEL)
        .text("DESCRIPCION", &TRFRecord::DESCRIPCION)
        .real("PORCENTAJE", &TRFRecord::PORCENTAJE)
        .primary("TRFLLAVE", {"ARANCEL"});
    return t;
}

// The primary is CNSVSV, the last column, so position says nothing about the key. An IDVARIABLE
// may have several rows: VSVLLAVE groups them and CNSVSV orders them. Since CNSVSV is unique
// alone, the pair is too.
const file::TableDef &VSVRecord::table()
{
    // The character columns here are declared with string(), where most tables use text(), so a
    // definition copied from another table does not fit these members unchanged.
    static const file::TableDef t = TableBuilder<VSVRecord>("VSV")
        .byte("CHG", &VSVRecord::CHG)
        .string("IDVARIABLE", &VSVRecord::IDVARIABLE)
        .string("RELACION", &VSVRecord::RELACION)
        .string("ARGUMENTO", &VSVRecord::ARGUMENTO)
        .string("DESCRIPCION", &VSVRecord::DESCRIPCION)
        .string("TP_VARIABLE", &VSVRecord::TP_VARIABLE)
        .string("DATO", &VSVRecord::DATO)
        .string("DATO_DF", &VSVRecord::DATO_DF)
        .string("PROCESO", &VSVRecord::PROCESO)
        .integer("PRIORIDAD", &VSVRecord::PRIORIDAD)
        .integer("CNSVSV", &VSVRecord::CNSVSV)
        .primary("VSVLLAVE0", {"CNSVSV"})
        .key("VSVLLAVE", {"IDVARIABLE", "CNSVSV"}, true);
    return t;
}

// Holds one DESCRIPCION for each PREFIJO, while GCSP can hold several rows for the same PREFIJO.
const file::TableDef &GCSSRecord::table()
{
    static const file::TableDef t = TableBuilder<GCSSRecord>("GCSS")
        .text("PREFIJO", &GCSSRecord::PREFIJO)
        .text("DESCRIPCION", &GCSSRecord::DESCRIPCION)
        .primary("GCSSLLAVE", {"PREFIJO"});
    return t;
}

// SERIE joins PREFIJO in the primary, so one PREFIJO can have several rows, each with its own
// ULTIMO, HASTA and LONGITUD. An update of ULTIMO must give both columns, or it reaches the other
// SERIE rows as well.
const file::TableDef &GCSPRecord::table()
{
    static const file::TableDef t = TableBuilder<GCSPRecord>("GCSP")
        .text("PREFIJO", &GCSPRecord::PREFIJO)
        .text("SERIE", &GCSPRecord::SERIE)
        .integer("ULTIMO", &GCSPRecord::ULTIMO)
        .integer("HASTA", &GCSPRecord::HASTA)
        .integer("LONGITUD", &GCSPRecord::LONGITUD)
        .primary("GCSPLLAVE", {"PREFIJO", "SERIE"});
    return t;
}

// With DESDE in the primary, a new rate for a MONEDA is a new row and the earlier ones remain.
// Rates from day 1 and from day 15 are two rows; a second rate for the same MONEDA and day has to
// update the row already there.
const file::TableDef &TRAVO_TASARecord::table()
{
    static const file::TableDef t = TableBuilder<TRAVO_TASARecord>("TRAVO_TASA")
        .text("MONEDA", &TRAVO_TASARecord::MONEDA)
        .date("DESDE", &TRAVO_TASARecord::DESDE)
        .real("TASA", &TRAVO_TASARecord::TASA)
        .primary("TRAVO_TASALLAVE", {"MONEDA", "DESDE"});
    return t;
}

// FECHA is outside the primary, so a CNSCTZ has a single row. Another reminder for the same CNSCTZ
// has to change FECHA in that row, because a second insert would repeat the primary.
const file::TableDef &TRAVO_RECORDATORIORecord::table()
{
    static const file::TableDef t = TableBuilder<TRAVO_RECORDATORIORecord>("TRAVO_RECORDATORIO")
        .text("CNSCTZ", &TRAVO_RECORDATORIORecord::CNSCTZ)
        .date("FECHA", &TRAVO_RECORDATORIORecord::FECHA)
        .primary("TRAVO_RECORDATORIOLLAVE", {"CNSCTZ"});
    return t;
}

// The one definition made without TableBuilder: its columns are the elements of an array, so a
// loop numbers them. No key is added, so nothing declared here identifies a row.
const file::TableDef &WQBSRecord::table()
{
    // The lambda is called on the spot, which lets several statements fill d and still initialises
    // the static only once.
    static const file::TableDef t = [] {
        // Taken from the type and used for both the column and its FieldRef, so the two widths
        // cannot drift apart.
        constexpr int kWidth = int(text::CString<256>::width);
        file::TableDef d;
        d.name = "WQBS";
        // i counts from 0 and the names from 1: i = 0 gives "C1", bound to C[0]. The accessor
        // captures i by value because it is called long after the loop has ended.
        for (int i = 0; i < kColumns; ++i)
            d.columns.push_back({"C" + std::to_string(i + 1), file::Type::CString, kWidth,
                                 [i](file::Record &r) {
                                     // The accessor must be given a WQBSRecord, since static_cast
                                     // checks nothing at run time. f.text points into that record,
                                     // so the FieldRef must not be used after r is gone.
                                     file::FieldRef f{file::Type::CString, kWidth};
                                     f.text = &static_cast<WQBSRecord &>(r).C[i];
                                     return f;
                                 }});
        return d;
    }();
    return t;
}

// A single column and no primary: code that looks a row up by its key has nothing to use in this
// definition.
const file::TableDef &WDUMRecord::table()
{
    static const file::TableDef t = TableBuilder<WDUMRecord>("WDUM")
        .text("C1", &WDUMRecord::C1);
    return t;
}

// GRUPO is outside the primary, so a USUARIO has one GRUPO at a time. ZPRC, ZCTL and ZSFC have a
// column of the same name inside their primaries.
const file::TableDef &ZUSRRecord::table()
{
    static const file::TableDef t = TableBuilder<ZUSRRecord>("ZUSR")
        .text("USUARIO", &ZUSRRecord::USUARIO)
        .text("NOMBRE", &ZUSRRecord::NOMBRE)
        .text("GRUPO", &ZUSRRecord::GRUPO)
        .text("CLAVE", &ZUSRRecord::CLAVE)
        .byte("ADMIN", &ZUSRRecord::ADMIN)
        .byte("ACTIVO", &ZUSRRecord::ACTIVO)
        .primary("ZUSRLLAVE", {"USUARIO"});
    return t;
}

// The definitions here declare columns and keys but no references between tables, so removing a
// GRUPO from this one does not by itself remove the ZUSR or ZPRC rows that name it.
const file::TableDef &ZGRPRecord::table()
{
    static const file::TableDef t = TableBuilder<ZGRPRecord>("ZGRP")
        .text("GRUPO", &ZGRPRecord::GRUPO)
        .text("DESCRIPCION", &ZGRPRecord::DESCRIPCION)
        .primary("ZGRPLLAVE", {"GRUPO"});
    return t;
}

// GRUPO is part of the primary, so two groups can have different EJECUTAR and A_ values for one
// PROCESO. It comes last: APLICACION and PROCESO lead to the rows of all groups, but GRUPO alone
// cannot use the leading columns.
const file::TableDef &ZPRCRecord::table()
{
    static const file::TableDef t = TableBuilder<ZPRCRecord>("ZPRC")
        .text("APLICACION", &ZPRCRecord::APLICACION)
        .text("PROCESO", &ZPRCRecord::PROCESO)
        .text("GRUPO", &ZPRCRecord::GRUPO)
        .byte("EJECUTAR", &ZPRCRecord::EJECUTAR)
        .byte("A_ADI", &ZPRCRecord::A_ADI)
        .byte("A_MOD", &ZPRCRecord::A_MOD)
        .byte("A_BOR", &ZPRCRecord::A_BOR)
        .byte("A_VERONLY", &ZPRCRecord::A_VERONLY)
        .primary("ZPRCLLAVE", {"APLICACION", "PROCESO", "GRUPO"});
    return t;
}

// The primary is that of ZPRC without GRUPO, so CTLSEG has one value for a PROCESO whatever the
// group.
const file::TableDef &ZSPRRecord::table()
{
    static const file::TableDef t = TableBuilder<ZSPRRecord>("ZSPR")
        .text("APLICACION", &ZSPRRecord::APLICACION)
        .text("PROCESO", &ZSPRRecord::PROCESO)
        .text("CTLSEG", &ZSPRRecord::CTLSEG)
        .primary("ZSPRLLAVE", {"APLICACION", "PROCESO"});
    return t;
}

// CONTROL stands before GRUPO in the primary, so the first three columns gather the rows of every
// GRUPO for one CONTROL, and the fourth picks a single NIVEL and MODO.
const file::TableDef &ZCTLRecord::table()
{
    static const file::TableDef t = TableBuilder<ZCTLRecord>("ZCTL")
        .text("APLICACION", &ZCTLRecord::APLICACION)
        .text("PROCESO", &ZCTLRecord::PROCESO)
        .text("CONTROL", &ZCTLRecord::CONTROL)
        .text("GRUPO", &ZCTLRecord::GRUPO)
        .text("NIVEL", &ZCTLRecord::NIVEL)
        .text("MODO", &ZCTLRecord::MODO)
        .primary("ZCTLLLAVE", {"APLICACION", "PROCESO", "CONTROL", "GRUPO"});
    return t;
}

// One row for each TABLA, with no GRUPO column, so its values cannot differ by group; ZSFC is the
// table that goes down to CONTROL and GRUPO.
const file::TableDef &ZSFLRecord::table()
{
    static const file::TableDef t = TableBuilder<ZSFLRecord>("ZSFL")
        .text("TABLA", &ZSFLRecord::TABLA)
        .text("APLICAR", &ZSFLRecord::APLICAR)
        .text("USAGRUPO", &ZSFLRecord::USAGRUPO)
        .text("CERRAR", &ZSFLRecord::CERRAR)
        .primary("ZSFLLLAVE", {"TABLA"});
    return t;
}

// The settings are text() columns, while ZPRC declares its own with byte(), so code written for
// one does not carry over to the other. Reaching a single row takes TABLA, CONTROL and GRUPO
// together.
const file::TableDef &ZSFCRecord::table()
{
    static const file::TableDef t = TableBuilder<ZSFCRecord>("ZSFC")
        .text("TABLA", &ZSFCRecord::TABLA)
        .text("CONTROL", &ZSFCRecord::CONTROL)
        .text("GRUPO", &ZSFCRecord::GRUPO)
        .text("PROMPT", &ZSFCRecord::PROMPT)
        .text("DESHABILITAR", &ZSFCRecord::DESHABILITAR)
        .text("NOREQUERIDO", &ZSFCRecord::NOREQUERIDO)
        .text("REQUERIDO", &ZSFCRecord::REQUERIDO)
        .text("OCULTAR", &ZSFCRecord::OCULTAR)
        .text("DESHABCAMBIO", &ZSFCRecord::DESHABCAMBIO)
        .primary("ZSFCLLAVE", {"TABLA", "CONTROL", "GRUPO"});
    return t;
}

// No width is given for TEXTO here, unlike the columns of WQBS, which state theirs. inspect
// compares names and order only, so a change of width or type does not show up as a gap and needs
// its own step in upgradeLayout.
const file::TableDef &ZHLPRecord::table()
{
    static const file::TableDef t = TableBuilder<ZHLPRecord>("ZHLP")
        .text("DOCUMENTO", &ZHLPRecord::DOCUMENTO)
        .text("TITULO", &ZHLPRecord::TITULO)
        .text("TEXTO", &ZHLPRecord::TEXTO)
        .primary("ZHLPLLAVE", {"DOCUMENTO"});
    return t;
}

// COMPANIA is the whole primary here and the first column of it in ZBOD and ZSED, so those two can
// repeat a BODEGA or an IDSEDE under another COMPANIA.
const file::TableDef &ZCIARecord::table()
{
    static const file::TableDef t = TableBuilder<ZCIARecord>("ZCIA")
        .text("COMPANIA", &ZCIARecord::COMPANIA)
        .text("NOMBRE", &ZCIARecord::NOMBRE)
        .primary("ZCIALLAVE", {"COMPANIA"});
    return t;
}

// A BODEGA is identified only together with its COMPANIA. The same pair leads the primaries of
// UNI, ART and UNC, so code that passes a BODEGA on to them has to pass the COMPANIA too.
const file::TableDef &ZBODRecord::table()
{
    static const file::TableDef t = TableBuilder<ZBODRecord>("ZBOD")
        .text("COMPANIA", &ZBODRecord::COMPANIA)
        .text("BODEGA", &ZBODRecord::BODEGA)
        .text("NOMBRE", &ZBODRecord::NOMBRE)
        .primary("ZBODLLAVE", {"COMPANIA", "BODEGA"});
    return t;
}

// Built like ZBOD but with IDSEDE in the place of BODEGA. There is no BODEGA column, so this
// definition does not tie an IDSEDE to a ZBOD row; the two tables share only COMPANIA.
const file::TableDef &ZSEDRecord::table()
{
    static const file::TableDef t = TableBuilder<ZSEDRecord>("ZSED")
        .text("COMPANIA", &ZSEDRecord::COMPANIA)
        .text("IDSEDE", &ZSEDRecord::IDSEDE)
        .text("NOMBRE", &ZSEDRecord::NOMBRE)
        .primary("ZSEDLLAVE", {"COMPANIA", "IDSEDE"});
    return t;
}

} // namespace host
