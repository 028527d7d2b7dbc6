#pragma once
// The host data dictionary: one record buffer per table, fields in record
// order with their widths, and the table metadata (columns, keys) each
// buffer's table() returns. The metadata drives DDL, reads, writes and
// ordered lists; column orders matter where SQL reads rows by position
// (SELECT * FROM CTZ,CTZI,RQUI: CTZ 1-25, CTZI 26-52, RQUI 53-79, with
// RQUI.AREA at 65 and RQUI.SUBDIVISION at 78).
//
// Widths: CString<n> is CSTRING(n) and holds n-1 characters; FString<n> is
// STRING(n). Dates are day numbers (0 = none, NULL in the database).
//
// Security tables (read and written by host/security; codes are compared
// as stored, the library decides about case):
//   ZUSR  users: USUARIO (key ZUSRLLAVE), NOMBRE, GRUPO (the user's group,
//         ZUL.GRUPO), CLAVE (password hash, empty = none), ADMIN (1 = every
//         right, may define security), ACTIVO (1 = may sign on).
//   ZGRP  groups: GRUPO (key ZGRPLLAVE), DESCRIPCION.
//   ZPRC  procedure rights of a group: APLICACION, PROCESO (a procedure's
//         security name, "module:Name", or "ZUL045"), GRUPO (key ZPRCLLAVE);
//         EJECUTAR (1 = O_VERIFI answers true) and the rights copied into
//         ZUL.A_ADI/A_MOD/A_BOR/A_VERONLY.
//   ZSPR  procedure security settings: APLICACION, PROCESO (key ZSPRLLAVE);
//         CTLSEG, the one-character answer of LEERSPR ("1" = apply control
//         rights).
//   ZCTL  control rights (stored by ZUL045, answered by LEERSCC):
//         APLICACION, PROCESO, CONTROL (control name as the procedure spells
//         it), GRUPO (key ZCTLLLAVE); NIVEL ("1"/"2") and MODO (the letter),
//         the two characters LEERSCC answers.
//   ZSFL  field-security switches of a table (LEERSFL): TABLA (key
//         ZSFLLLAVE); APLICAR, USAGRUPO, CERRAR: characters 19, 20, 21.
//   ZSFC  field rights (LEERSFC): TABLA, CONTROL (field control name),
//         GRUPO (blank = any group) (key ZSFCLLAVE); PROMPT (characters
//         1-20), then DESHABILITAR, NOREQUERIDO, REQUERIDO, OCULTAR,
//         DESHABCAMBIO (characters 21-25, each "1" or blank).
//   ZHLP  help documents (O_TRAERTF): DOCUMENTO (key ZHLPLLAVE, the
//         security name with "_" for ":", "module_Name"), TITULO, TEXTO.
//
// Sign-on places (a sign-on names one of each; host/security SignOnCheck):
//   ZCIA  companies: COMPANIA (key ZCIALLAVE), NOMBRE (GLO:EMPRESA).
//   ZBOD  warehouses of a company: COMPANIA, BODEGA (key ZBODLLAVE), NOMBRE.
//   ZSED  sites of a company: COMPANIA, IDSEDE (key ZSEDLLAVE), NOMBRE.
//
// Numbering (host/sql OGENGCSS): GCSS series (PREFIJO, DESCRIPCION);
// GCSP counters per prefix and series (PREFIJO, SERIE; ULTIMO = last number
// given, HASTA = highest allowed (0 = no limit), LONGITUD = digits,
// zero-filled; 0 = plain).
//
// Work tables: WQBS, the generic result buffer (C1..C100, every column text
// of CSTRING(256)); WDUM, the one-column result table (C1).

#include "platform/db/Connection.h"
#include "platform/file/FileManager.h"
#include "platform/file/Record.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

using text::CString;
using text::FString;

// ---- Purchasing -----------------------------------------------------------

struct CTZRecord : file::RecordOf<CTZRecord> {   // quotation header
    CString<41> CNSCTZ;            // 1
    CString<21> COMPANIA;          // 2
    CString<3> BODEGA;             // 3
    CString<17> NRO_CTZ;           // 4
    CString<21> IDTERCERO;         // 5
    CString<4> VIA;                // 6
    CString<2> TRAMITE;            // 7
    CString<21> COMPRADOR;         // 8
    int32_t F_EMISION = 0;         // 9
    int32_t F_CIERRE = 0;          // 10
    int32_t H_CIERRE = 0;          // 11 closing time (time value)
    int32_t F_RESPUESTA = 0;       // 12
    int32_t F_VALIDEZ = 0;         // 13
    CString<17> FORMAPAGO;         // 14
    int32_t DIAS_DSCTO = 0;        // 15
    double TASA_MORA = 0;          // 16
    double PORC_DSCTO = 0;         // 17
    CString<2> STATUS;             // 18
    CString<2> TIPO_REQ;           // 19
    CString<21> USUARIO;           // 20
    CString<3> PRIORIDAD;          // 21
    CString<256> OBSERVACIONES;    // 22
    CString<51> CONTACTO;          // 23
    CString<45> E_MAIL;            // 24
    int32_t F_IMPRESION = 0;       // 25 first printing
    static const file::TableDef &table();
};

struct CTZIRecord : file::RecordOf<CTZIRecord> {   // quotation item
    CString<41> CNSCTZ;            // 26
    CString<5> ITEM_CTZ;           // 27
    CString<41> CNSRQU;            // 28
    CString<5> ITEM_RQU;           // 29
    CString<21> COMPANIA;          // 30
    CString<3> BODEGA;             // 31
    CString<17> ARTICULO;          // 32
    CString<251> DESCRIPCION;      // 33
    CString<5> UNDCIAL;            // 34
    double Q_COTIZ = 0;            // 35
    double Q_OFRECIDA = 0;         // 36
    double Q_RECIBIDA = 0;         // 37
    CString<2> ADJUDICADO;         // 38
    CString<4> UND_OFR;            // 39
    double PCIO_UNT_OFR = 0;       // 40
    CString<4> MONEDA_OFR;         // 41
    int32_t DIAS_ENTR = 0;         // 42
    double KG_NETOS = 0;           // 43
    double KG_BRUTOS = 0;          // 44
    double N_BULTOS = 0;           // 45
    double PORC_DSCTO = 0;         // 46
    double PORC_IVA = 0;           // 47
    CString<31> MARCA;             // 48
    CString<31> REFERENCIA;        // 49 supplier's reference
    int32_t F_ENTREGA = 0;         // 50
    CString<21> PAIS_ORIGEN;       // 51
    CString<256> OBSERVACIONES;    // 52
    static const file::TableDef &table();
};

struct CTZCRecord : file::RecordOf<CTZCRecord> {   // quotation cost line
    CString<41> CNSCTZ;
    CString<5> ITEM_CTZC;
    CString<31> IMPUTACION;
    double COSTO = 0;
    CString<2> CLASE;
    CString<5> CONCEPTO;
    CString<3> DBCR;
    static const file::TableDef &table();
};

struct OCPRecord : file::RecordOf<OCPRecord> {   // purchase order header
    CString<41> CNSOCP;
    CString<21> COMPANIA;
    CString<3> BODEGA;
    CString<17> NRO_OC;
    CString<21> IDTERCERO;
    int32_t F_EMISION = 0;
    CString<2> TRAMITE;
    CString<21> DESPACHAR;
    CString<21> CONSIGNAR;
    CString<21> TRANSPORTA;
    CString<21> EMBARCA;
    CString<4> VIA;
    CString<21> COMPRADOR;
    CString<3> ANX1;
    CString<3> ANX2;
    CString<3> ANX3;
    CString<3> ANX4;
    CString<3> ANX5;
    CString<3> ANX6;
    CString<17> FORMAPAGO;
    int32_t DIAS_DSCTO = 0;
    double TASA_MORA = 0;
    double PORC_DSCTO = 0;
    double QT_OC = 0;
    double QT_RECIBIDA = 0;
    CString<2> IND_IMP;
    CString<2> TIPO_REQ;
    CString<2> CARGOD;
    CString<31> USUARIO;
    CString<5> GRUPOUS;
    CString<256> OBSERVACIONES;
    CString<21> CCOSTO;
    CString<21> PRODUCTO;
    CString<2> MNJ_CONVENIO;
    CString<21> CONVENIO;
    CString<31> CPTCONVENIO;
    int32_t FDESDE = 0;
    int32_t FHASTA = 0;
    FString<255> DOMICILIO;
    int32_t FENTREGA = 0;
    int32_t CNSEMPZ = 0;
    CString<21> AUTORIZA;
    CString<21> IDSUCURSAL;
    CString<21> CONTACTO_DESP;
    CString<41> NROCONTRATO;
    int32_t DIAS_ENTREGA = 0;
    static const file::TableDef &table();
};

struct OCPIRecord : file::RecordOf<OCPIRecord> {   // purchase order item
    CString<41> CNSOCP;
    CString<5> ITEM_OC;
    CString<17> ARTICULO;
    CString<251> DESCRIPCION;
    double Q_OC = 0;
    double Q_RECIBIDA = 0;
    CString<17> ARANCEL;
    CString<5> UNDCIAL;
    double PCIO_UNT = 0;
    CString<4> MONEDA;
    int32_t DIAS_ENTR = 0;
    CString<41> CNSCTZ;
    CString<5> ITEM_CTZ;
    CString<256> OBSERVACIONES;
    CString<21> AREA;
    CString<21> DPTO;
    CString<21> CCOSTO;
    CString<21> PROYECTO;
    CString<21> SECCION;
    CString<21> SUCURSAL;
    CString<21> UBICACION;
    CString<21> GRUPO;
    CString<21> SUBGRUPO;
    CString<21> PRODUCTO;
    CString<21> IDTERCERO;
    CString<21> NIVEL;
    CString<21> DIVISION;
    CString<21> SUBDIVISION;
    CString<31> IPF_IVA;
    CString<21> CPTORETEN;
    double TASA = 0;
    double BASE = 0;
    double PORC_DESCUENTO = 0;
    CString<2> MNJ_CONVENIO;
    CString<21> CONVENIO;
    CString<31> CPTCONVENIO;
    int32_t CNSEMPZ = 0;
    CString<21> CDGCIA;
    static const file::TableDef &table();
};

struct OCPCRecord : file::RecordOf<OCPCRecord> {   // purchase order cost line
    CString<41> CNSOCP;
    CString<5> ITEM_OCPC;
    CString<30> IMPUTACION;        // one shorter than CTZC.IMPUTACION
    double COSTO = 0;
    CString<2> CLASE;
    CString<5> CONCEPTO;
    CString<3> DBCR;
    static const file::TableDef &table();
};

struct RQURecord : file::RecordOf<RQURecord> {   // requisition header
    CString<41> CNSRQU;
    CString<21> COMPANIA;
    CString<3> BODEGA;
    CString<17> NRO_RQU;
    int32_t F_RQU = 0;
    CString<21> SOLICITANTE;
    CString<2> TIPO_REQ;
    CString<2> STATUS;
    CString<256> OBSERVACIONES;
    static const file::TableDef &table();
};

struct RQUIRecord : file::RecordOf<RQUIRecord> {   // requisition item
    CString<41> CNSRQU;            // 53
    CString<5> ITEM_RQU;           // 54
    CString<5> UPG;                // 55
    CString<21> COMPANIA;          // 56
    CString<3> BODEGA;             // 57
    CString<17> ARTICULO;          // 58
    CString<251> DESCRIPCION;      // 59
    CString<5> UNDCIAL;            // 60
    double Q_REQUERIDA = 0;        // 61
    double Q_APROBADA = 0;         // 62
    int32_t F_REQUERIDA = 0;       // 63
    CString<2> STATUS;             // 64
    CString<21> AREA;              // 65
    CString<21> DPTO;              // 66
    CString<21> CCOSTO;            // 67
    CString<21> PROYECTO;          // 68
    CString<21> SECCION;           // 69
    CString<21> SUCURSAL;          // 70
    CString<21> UBICACION;         // 71
    CString<21> GRUPO;             // 72
    CString<21> SUBGRUPO;          // 73
    CString<21> PRODUCTO;          // 74
    CString<21> IDTERCERO;         // 75
    CString<21> NIVEL;             // 76
    CString<21> DIVISION;          // 77
    CString<21> SUBDIVISION;       // 78
    CString<256> OBSERVACIONES;    // 79
    static const file::TableDef &table();
};

struct RMRRecord : file::RecordOf<RMRRecord> {   // goods receipt header
    CString<41> CNSRMR;
    CString<21> COMPANIA;
    CString<3> BODEGA;
    CString<17> RMR;
    CString<17> NRO_OC;
    int32_t F_RMR = 0;
    CString<21> IDTERCERO;
    CString<41> CNSOCP;
    CString<256> OBSERVACIONES;
    static const file::TableDef &table();
};

struct RMRIRecord : file::RecordOf<RMRIRecord> {   // goods receipt item
    CString<41> CNSRMR;
    CString<5> ITEM_RMR;
    double Q_RECIBIDA = 0;
    CString<41> CNSOCP;
    CString<5> ITEM_OC;
    CString<17> ARTICULO;
    CString<5> UNDCIAL;
    static const file::TableDef &table();
};

struct PRORecord : file::RecordOf<PRORecord> {   // supplier
    CString<21> IDTERCERO;
    CString<201> RAZONSOCIAL;
    CString<21> NIT;
    CString<161> DIRECCION;
    CString<51> TELEFONOS;
    CString<41> CIUDAD;
    CString<61> CONTACTO;
    CString<101> E_MAIL;
    static const file::TableDef &table();
};

// ---- Catalogues -----------------------------------------------------------

struct UNIRecord : file::RecordOf<UNIRecord> {   // unit
    CString<21> COMPANIA;
    CString<3> BODEGA;
    CString<5> UNIDAD;
    CString<41> DESCRIPCION;
    static const file::TableDef &table();
};

struct MNDRecord : file::RecordOf<MNDRecord> {   // currency
    CString<4> MONEDA;
    CString<41> DESCRIPCION;
    CString<6> SIMBOLO;
    static const file::TableDef &table();
};

struct VIARecord : file::RecordOf<VIARecord> {   // transport via
    CString<4> VIA;
    CString<41> DESCRIPCION;
    static const file::TableDef &table();
};

struct FUNRecord : file::RecordOf<FUNRecord> {   // employee (buyers: CATEGORIA "Comprador")
    CString<21> IDFUNCIONARIO;
    CString<61> NOMBRE;
    CString<21> CATEGORIA;
    CString<21> COMPANIA;
    CString<101> E_MAIL;
    static const file::TableDef &table();
};

struct FPFRecord : file::RecordOf<FPFRecord> {   // payment form
    CString<17> FORMAPAGO;
    CString<31> DESCRIPCION;
    CString<2> TIPO;               // "P" purchases
    int32_t DIAS = 0;
    static const file::TableDef &table();
};

struct IPFRecord : file::RecordOf<IPFRecord> {   // cost imputation
    CString<21> COMPANIA;
    CString<31> IMPUTACION;
    CString<61> DESCRIPCION;
    CString<3> DBCR;
    static const file::TableDef &table();
};

struct ARTRecord : file::RecordOf<ARTRecord> {   // article
    CString<21> COMPANIA;
    CString<3> BODEGA;
    CString<17> ARTICULO;
    CString<5> UNIDAD;
    CString<251> DESCRIPCION;
    static const file::TableDef &table();
};

struct UNCRecord : file::RecordOf<UNCRecord> {   // unit conversion
    CString<21> COMPANIA;
    CString<3> BODEGA;
    CString<5> UNIDAD_DE;
    CString<5> UNIDAD_A;
    double FACTOR = 0;
    static const file::TableDef &table();
};

struct PLTRecord : file::RecordOf<PLTRecord> {   // print template
    CString<9> PLANTILLA;
    CString<21> TIPO;              // "Documento"
    CString<61> DESCRIPCION;
    static const file::TableDef &table();
};

struct VCORecord : file::RecordOf<VCORecord> {   // purchasing parameters of a company
    CString<21> COMPANIA;
    CString<9> FORMATO_CTZ;        // default quotation format (a PLT code)
    CString<9> FORMATO_OCP;
    static const file::TableDef &table();
};

struct TRFRecord : file::RecordOf<TRFRecord> {   // tariff
    CString<17> ARANCEL;
    CString<61> DESCRIPCION;
    double PORCENTAJE = 0;
    static const file::TableDef &table();
};

struct VSVRecord : file::RecordOf<VSVRecord> {   // system variable
    uint8_t CHG = 0;
    FString<50> IDVARIABLE;
    FString<2> RELACION;
    FString<20> ARGUMENTO;
    FString<254> DESCRIPCION;
    FString<12> TP_VARIABLE;
    FString<254> DATO;
    FString<254> DATO_DF;
    FString<254> PROCESO;
    int32_t PRIORIDAD = 0;
    int32_t CNSVSV = 0;
    static const file::TableDef &table();
};

struct GCSSRecord : file::RecordOf<GCSSRecord> {   // numbering series
    CString<41> PREFIJO;
    CString<61> DESCRIPCION;
    static const file::TableDef &table();
};

struct GCSPRecord : file::RecordOf<GCSPRecord> {   // numbering counter
    CString<41> PREFIJO;
    CString<21> SERIE;
    int32_t ULTIMO = 0;
    int32_t HASTA = 0;
    int32_t LONGITUD = 0;
    static const file::TableDef &table();
};

// Rate of a currency to the company's (TRAVO:MONEDA), from a date on: the
// rate on a day is the row of the latest DESDE not after it. TASA > 0.
struct TRAVO_TASARecord : file::RecordOf<TRAVO_TASARecord> {
    CString<4> MONEDA;             // an MND code
    int32_t DESDE = 0;
    double TASA = 0;
    static const file::TableDef &table();
};

// The day a quotation's supplier was last reminded of its overdue request
// (travo-batch remind): one row per quotation, at most one reminder a day.
struct TRAVO_RECORDATORIORecord : file::RecordOf<TRAVO_RECORDATORIORecord> {
    CString<41> CNSCTZ;            // CTZ:CNSCTZ
    int32_t FECHA = 0;
    static const file::TableDef &table();
};

// ---- Work tables ----------------------------------------------------------

struct WQBSRecord : file::RecordOf<WQBSRecord> {   // generic result buffer
    static constexpr int kColumns = 100;
    CString<256> C[kColumns];      // C[0] is column C1
    CString<256> &col(int n) { return C[n - 1]; }   // 1-based, as SQL counts
    const CString<256> &col(int n) const { return C[n - 1]; }
    static const file::TableDef &table();
};

struct WDUMRecord : file::RecordOf<WDUMRecord> {   // one-column result table
    CString<256> C1;
    static const file::TableDef &table();
};

// ---- Security -------------------------------------------------------------

struct ZUSRRecord : file::RecordOf<ZUSRRecord> {
    CString<31> USUARIO;
    CString<61> NOMBRE;
    CString<5> GRUPO;
    CString<129> CLAVE;
    uint8_t ADMIN = 0;
    uint8_t ACTIVO = 0;
    static const file::TableDef &table();
};

struct ZGRPRecord : file::RecordOf<ZGRPRecord> {
    CString<5> GRUPO;
    CString<61> DESCRIPCION;
    static const file::TableDef &table();
};

struct ZPRCRecord : file::RecordOf<ZPRCRecord> {
    CString<13> APLICACION;
    CString<26> PROCESO;
    CString<5> GRUPO;
    uint8_t EJECUTAR = 0;
    uint8_t A_ADI = 0;
    uint8_t A_MOD = 0;
    uint8_t A_BOR = 0;
    uint8_t A_VERONLY = 0;
    static const file::TableDef &table();
};

struct ZSPRRecord : file::RecordOf<ZSPRRecord> {
    CString<13> APLICACION;
    CString<26> PROCESO;
    CString<2> CTLSEG;
    static const file::TableDef &table();
};

struct ZCTLRecord : file::RecordOf<ZCTLRecord> {
    CString<13> APLICACION;
    CString<26> PROCESO;
    CString<41> CONTROL;
    CString<5> GRUPO;
    CString<2> NIVEL;
    CString<2> MODO;
    static const file::TableDef &table();
};

struct ZSFLRecord : file::RecordOf<ZSFLRecord> {
    CString<41> TABLA;
    CString<2> APLICAR;
    CString<2> USAGRUPO;
    CString<2> CERRAR;
    static const file::TableDef &table();
};

struct ZSFCRecord : file::RecordOf<ZSFCRecord> {
    CString<41> TABLA;
    CString<41> CONTROL;
    CString<5> GRUPO;
    CString<21> PROMPT;
    CString<2> DESHABILITAR;
    CString<2> NOREQUERIDO;
    CString<2> REQUERIDO;
    CString<2> OCULTAR;
    CString<2> DESHABCAMBIO;
    static const file::TableDef &table();
};

struct ZHLPRecord : file::RecordOf<ZHLPRecord> {
    CString<256> DOCUMENTO;
    CString<101> TITULO;
    CString<10001> TEXTO;
    static const file::TableDef &table();
};

// ---- Sign-on places ------------------------------------------------------

struct ZCIARecord : file::RecordOf<ZCIARecord> {
    CString<21> COMPANIA;
    CString<101> NOMBRE;
    static const file::TableDef &table();
};

struct ZBODRecord : file::RecordOf<ZBODRecord> {
    CString<21> COMPANIA;
    CString<3> BODEGA;
    CString<101> NOMBRE;
    static const file::TableDef &table();
};

struct ZSEDRecord : file::RecordOf<ZSEDRecord> {
    CString<21> COMPANIA;
    CString<21> IDSEDE;
    CString<101> NOMBRE;
    static const file::TableDef &table();
};

// ---- Aggregates -----------------------------------------------------------

// The table codes, in the order of Records' members.
#define HOST_DICTIONARY_TABLES(X) \
    X(CTZ) X(CTZI) X(CTZC) X(OCP) X(OCPI) X(OCPC) X(RQU) X(RQUI) X(RMR) X(RMRI) X(PRO) \
    X(UNI) X(MND) X(VIA) X(FUN) X(FPF) X(IPF) X(ART) X(UNC) X(PLT) X(VCO) X(TRF) \
    X(VSV) X(GCSS) X(GCSP) X(TRAVO_TASA) X(TRAVO_RECORDATORIO) X(WQBS) X(WDUM) \
    X(ZUSR) X(ZGRP) X(ZPRC) X(ZSPR) X(ZCTL) X(ZSFL) X(ZSFC) X(ZHLP) \
    X(ZCIA) X(ZBOD) X(ZSED)

// One record buffer per table.
struct Records {
#define HOST_RECORD_MEMBER(T) T##Record T;
    HOST_DICTIONARY_TABLES(HOST_RECORD_MEMBER)
#undef HOST_RECORD_MEMBER

    // Buffer of a table by code ("CTZ", case-insensitive); null when unknown.
    file::Record *find(std::string_view code);
    std::vector<file::Record *> all();
};

// One file manager per table, over the buffers of one Records.
struct FileManagers {
    FileManagers(Records &rec, db::Connection &db, file::ErrorSink *errors = nullptr);
    FileManagers(const FileManagers &) = delete;
    FileManagers &operator=(const FileManagers &) = delete;

#define HOST_FILE_MEMBER(T) file::FileManager T;
    HOST_DICTIONARY_TABLES(HOST_FILE_MEMBER)
#undef HOST_FILE_MEMBER

    // File manager of a table by code (case-insensitive); null when unknown.
    file::FileManager *find(std::string_view code);
    std::vector<file::FileManager *> all();
    void setErrorSink(file::ErrorSink *errors);
};

// Every table of the dictionary, in the order above.
const std::vector<const file::TableDef *> &allTables();
// Table by code, case-insensitive; null when unknown.
const file::TableDef *findTable(std::string_view code);
// Makes the database's layout the dictionary's and records its version
// (upgradeLayout, Schema.h). False with the failing statement and the
// driver's message, or why the layout is refused, in *error.
bool createSchema(db::Connection &db, std::string *error = nullptr);

} // namespace host
