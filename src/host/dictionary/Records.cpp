/*
 * Turns the table list of the dictionary into lookups over record buffers, file managers and table
 * definitions. HOST_DICTIONARY_TABLES is expanded with a different small macro for each list, so
 * the three lists share one order, and the searches by code walk them from the front. Schema
 * creation is handed on to upgradeLayout.
 */
#include "host/dictionary/Records.h"

#include "host/dictionary/Schema.h"

#include "platform/file/Ddl.h"
#include "platform/text/Text.h"

namespace host {

namespace {

// Serves buffers and file managers alike, since both answer def(). It compares names one by one
// and returns the first match.
template <class T>
T *findByCode(const std::vector<T *> &all, std::string_view code)
{
    for (T *x : all)
        if (text::sameName(x->def().name, code))
            return x;
    return nullptr;
}

} // namespace

std::vector<file::Record *> Records::all()
{
// Expands to &CTZ, &CTZI and so on. The pointers lead to members of this object, so they must not
// be used after it is gone; the vector itself is built anew on each call.
#define HOST_RECORD_ADDRESS(T) &T,
    return {HOST_DICTIONARY_TABLES(HOST_RECORD_ADDRESS)};
#undef HOST_RECORD_ADDRESS
}

file::Record *Records::find(std::string_view code)
{
    return findByCode(all(), code);
}

// Ties each manager to the buffer of the same table in rec. The list is written by hand: a table
// added to HOST_DICTIONARY_TABLES gets its member from the macro, but its initializer has to be
// added here, best in the same order, as members are initialized in the order of their
// declaration.
FileManagers::FileManagers(Records &rec, db::Connection &db, file::ErrorSink *errors)
    : CTZ(db, rec.CTZ, errors),
      CTZI(db, rec.CTZI, errors),
      CTZC(db, rec.CTZC, errors),
      OCP(db, rec.OCP, errors),
      OCPI(db, rec.OCPI, errors),
      OCPC(db, rec.OCPC, errors),
      RQU(db, rec.RQU, errors),
      RQUI(db, rec.RQUI, errors),
      RMR(db, rec.RMR, errors),
      RMRI(db, rec.RMRI, errors),
      PRO(db, rec.PRO, errors),
      UNI(db, rec.UNI, errors),
      MND(db, rec.MND, errors),
      VIA(db, rec.VIA, errors),
      FUN(db, rec.FUN, errors),
      FPF(db, rec.FPF, errors),
      IPF(db, rec.IPF, errors),
      ART(db, rec.ART, errors),
      UNC(db, rec.UNC, errors),
      PLT(db, rec.PLT, errors),
      VCO(db, rec.VCO, errors),
      TRF(db, rec.TRF, errors),
      VSV(db, rec.VSV, errors),
      GCSS(db, rec.GCSS, errors),
      GCSP(db, rec.GCSP, errors),
      TRAVO_TASA(db, rec.TRAVO_TASA, errors),
      TRAVO_RECORDATORIO(db, rec.TRAVO_RECORDATORIO, errors),
      WQBS(db, rec.WQBS, errors),
      WDUM(db, rec.WDUM, errors),
      ZUSR(db, rec.ZUSR, errors),
      ZGRP(db, rec.ZGRP, errors),
      ZPRC(db, rec.ZPRC, errors),
      ZSPR(db, rec.ZSPR, errors),
      ZCTL(db, rec.ZCTL, errors),
      ZSFL(db, rec.ZSFL, errors),
      ZSFC(db, rec.ZSFC, errors),
      ZHLP(db, rec.ZHLP, errors),
      ZCIA(db, rec.ZCIA, errors),
      ZBOD(db, rec.ZBOD, errors),
      ZSED(db, rec.ZSED, errors)
{
}

std::vector<file::FileManager *> FileManagers::all()
{
#define HOST_FILE_ADDRESS(T) &T,
    return {HOST_DICTIONARY_TABLES(HOST_FILE_ADDRESS)};
#undef HOST_FILE_ADDRESS
}

file::FileManager *FileManagers::find(std::string_view code)
{
    return findByCode(all(), code);
}

void FileManagers::setErrorSink(file::ErrorSink *errors)
{
    for (file::FileManager *f : all())
        f->setErrorSink(errors);
}

const std::vector<const file::TableDef *> &allTables()
{
#define HOST_TABLE_ADDRESS(T) &T##Record::table(),
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. For CTZ the macro yields &CTZRecord::table(), which needs no record object.
    static const std::vector<const file::TableDef *> tables{HOST_DICTIONARY_TABLES(HOST_TABLE_ADDRESS)};
#undef HOST_TABLE_ADDRESS
    return tables;
}

const file::TableDef *findTable(std::string_view code)
{
    for (const file::TableDef *t : allTables())
        if (text::sameName(t->name, code))
            return t;
    return nullptr;
}

bool createSchema(db::Connection &db, std::string *error)
{
    return upgradeLayout(db, nullptr, error);
}

} // namespace host
