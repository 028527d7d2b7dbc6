/*
 * Describes an item record for the database tests: table() ties each column name to a member of
 * ItemRecord, then defines the primary key and two further keys that mix ascending and descending
 * parts over the text, real and date columns.
 */
#pragma once
// A small table with every field type, a descending key part and a date key.

#include "platform/file/Record.h"

namespace filetest {

using text::CString;
using text::FString;

struct ItemRecord : file::RecordOf<ItemRecord> {
    CString<11> DOC;
    CString<5> LINEA;
    CString<6> NOMBRE;        // 5 characters
    FString<4> CODIGO;        // STRING(4)
    double PRECIO = 0;
    int32_t CANT = 0;
    int32_t NIVEL = 0;        // SHORT
    uint8_t FLAG = 0;
    int32_t FECHA = 0;

    static const file::TableDef &table()
    {
        // Built on the first call and kept for the rest of the run, so references to it stay
        // valid.
        static const file::TableDef t = file::TableBuilder<ItemRecord>("ITM")
            .text("DOC", &ItemRecord::DOC)
            .text("LINEA", &ItemRecord::LINEA)
            .text("NOMBRE", &ItemRecord::NOMBRE)
            .string("CODIGO", &ItemRecord::CODIGO)
            .real("PRECIO", &ItemRecord::PRECIO)
            .integer("CANT", &ItemRecord::CANT)
            .integer("NIVEL", &ItemRecord::NIVEL, file::Type::Short)
            .byte("FLAG", &ItemRecord::FLAG)
            .date("FECHA", &ItemRecord::FECHA)
            .primary("ITMLLAVE", {"DOC", "LINEA"})
            .key("ITMLLAVE1", {"NOMBRE", "-PRECIO"}, false)
            .key("ITMLLAVE2", {"-FECHA", "DOC", "LINEA"}, true);
        return t;
    }
};

} // namespace filetest
