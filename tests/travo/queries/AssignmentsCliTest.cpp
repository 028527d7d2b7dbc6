// travo-batch assignments on the demo database: a received quotation shows
// its order lines with their goods receipt; errors exit as documented.

#include "platform/db/Connection.h"
#include "support/BatchRunner.h"

#include <gtest/gtest.h>

namespace {

TEST(AssignmentsCliTest, showsTheQuotationItsOrdersAndReceiptsAndRefusesBadInput)
{
    testsupport::BatchRunner batch{TRAVO_BATCH_EXE, "travo-assignments"};
    auto r = batch.onDb("init --demo");
    ASSERT_EQ(r.code, 0) << r.err;

    r = batch.onDb("--user ADMIN assignments 00000017");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Cotizacion\tProveedor\tFecha Respuesta\tEstado Codigo\tEstado\tComprador\n"
                          "00000017\t860001234\t08.12.2025\tR\tRecibida\tAM\n"
                          "Proveedor: Papelería Nacional S.A.\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("  0001\tPAP001\t13,340.00\tRES\t30.00\t30.00\t30.00\t00000010\t0001\t5\t5\n"
                         "    Papel bond carta 75 g, resma de 500 hojas\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("    \t00000003\t1\t30.00\t30.00\t13,340.00\tRES\tCOP\t00000002\t0001\t5\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Costos:\n  Item C\tImputacion del Costo\tValor Costo\n  0001\tFLETE-NACIONAL\t45,000.00\n"),
              std::string::npos)
        << r.out;

    // A quotation just generated: items with their requisition, no orders.
    r = batch.onDb("--user ADMIN assignments 00000001");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\tGenerada\t"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Órdenes:"), std::string::npos) << r.out;

    // Two quotations of one number, a quotation numbered before and one
    // after: both of that number show, one after the other, no other.
    {
        auto db = db::Connection::open(batch.url());
        ASSERT_TRUE(db);
        for (const char *sql : {"INSERT INTO CTZ (CNSCTZ, COMPANIA, BODEGA, NRO_CTZ, IDTERCERO, STATUS) "
                                "VALUES ('ZZ-A', '01', '01', '00000001', '900000001', '1')",
                                "INSERT INTO CTZ (CNSCTZ, COMPANIA, BODEGA, NRO_CTZ, IDTERCERO, STATUS) "
                                "VALUES ('ZZ-B', '01', '01', '000000015', '900000002', '1')"})
            ASSERT_TRUE(db->exec(sql)) << db->error().message;
    }
    r = batch.onDb("--user ADMIN assignments 00000001");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\n\nCotizacion\tProveedor"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("00000001\t900000001\t"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("900000002"), std::string::npos) << r.out;

    r = batch.onDb("--user ADMIN assignments 99999999");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("No existe la Cotización 99999999 en la compañía 01 bodega 01"), std::string::npos) << r.err;
    EXPECT_EQ(batch.onDb("--user ADMIN assignments").code, 2);
    EXPECT_EQ(batch.onDb("--user ADMIN assignments 1 2").code, 2);
}

} // namespace
