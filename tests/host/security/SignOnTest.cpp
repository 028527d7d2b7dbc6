// The sign-on check and what registers sign-ons, on both engines.

#include "host/security/Password.h"
#include "host/security/SignOnCheck.h"
#include "host/security/SignOnStore.h"
#include "support/SessionTest.h"
#include "support/SignOnRows.h"

#include <gtest/gtest.h>

namespace {

TEST(Password, hashIsSaltedAndVerifiesOnlyItsPassword)
{
    const std::string a = host::hashPassword("clave secreta"), b = host::hashPassword("clave secreta");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.rfind("$argon2id$", 0), 0u) << a;
    EXPECT_EQ(a.find("clave secreta"), std::string::npos);
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_LE(a.size(), 128u) << "fits ZUSR.CLAVE";
    EXPECT_TRUE(host::passwordMatches(a, "clave secreta"));
    EXPECT_TRUE(host::passwordMatches(b, "clave secreta"));
    EXPECT_FALSE(host::passwordMatches(a, "clave secret"));
    EXPECT_FALSE(host::passwordMatches(a, ""));
    // A blank CLAVE matches the blank password (the sign-on asks none); a
    // stored text that is no hash never matches, not even itself.
    EXPECT_TRUE(host::passwordMatches("", ""));
    EXPECT_TRUE(host::passwordMatches("   ", ""));
    EXPECT_FALSE(host::passwordMatches("", "cualquiera"));
    EXPECT_FALSE(host::passwordMatches("clave", "clave"));
}

class SignOnTest : public testsupport::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        testsupport::registerPlaces(session(), "01", {"01", "02"}, {"S1"});
    }
    host::SignOn as(const std::string &user)
    {
        host::SignOn s = signOn();
        s.user = user;
        return s;
    }
    // The verdict of the whole sign-on, the password given.
    host::SignOnVerdict check(const host::SignOn &s, const std::string &password = "")
    {
        host::SignOnCheck c(session());
        host::SignOnVerdict v = c.user(s);
        if (v.ok() && c.needsPassword())
            v = c.password(password);
        if (v.ok())
            v = c.places(s);
        return v;
    }
};

TEST_P(SignOnTest, onlyRegisteredActiveUsersSignOn)
{
    using K = host::SignOnVerdict;
    // Nobody is registered: nobody signs on, whatever the database holds.
    host::SignOnVerdict v = check(as("ADMIN"));
    EXPECT_EQ(v.kind, K::UserRefused);
    EXPECT_EQ(v.message, "Ingreso rechazado para el usuario ADMIN");

    host::SignOnStore store(session());
    std::string error;
    ASSERT_TRUE(store.registerAdministrator("ANA", &error)) << error;
    EXPECT_FALSE(store.registerAdministrator("ANA", &error));
    testsupport::registerUser(session(), "LUIS", false, "CMP");
    ASSERT_TRUE(session().db().exec("UPDATE ZUSR SET ACTIVO = 0 WHERE USUARIO = 'LUIS'"));
    testsupport::registerUser(session(), "EVA", false, "CMP");
    ASSERT_TRUE(store.setPassword("EVA", "Eva.2026", &error)) << error;
    ASSERT_TRUE(session().db().exec("UPDATE ZUSR SET ACTIVO = 0 WHERE USUARIO = 'EVA'"));

    // An unknown or inactive name is refused as a wrong password is, after
    // the password was asked for: nothing tells which names exist.
    const struct {
        std::string user;
        std::string password;
        K::Kind kind;
        std::string message;
    } cases[] = {
        {"ANA", "", K::Accepted, ""},
        {"LUIS", "", K::UserRefused, "Ingreso rechazado para el usuario LUIS"},
        {"EVA", "Eva.2026", K::UserRefused, "Ingreso rechazado para el usuario EVA"},
        {"EVA", "otra", K::UserRefused, "Ingreso rechazado para el usuario EVA"},
        {"PEDRO", "", K::UserRefused, "Ingreso rechazado para el usuario PEDRO"},
        {"PEDRO", "Eva.2026", K::UserRefused, "Ingreso rechazado para el usuario PEDRO"},
        {"", "", K::UserRefused, "Indique el usuario"},
        {std::string(31, 'X'), "", K::UserRefused, "El usuario \"" + std::string(31, 'X') + "\" tiene más de 30 caracteres"},
        {"ANA\n2027-01-01 00:00:00 ingreso aceptado", "", K::UserRefused, "El usuario lleva caracteres de control"},
        {"AN\tA", "", K::UserRefused, "El usuario lleva caracteres de control"},
    };
    for (const auto &c : cases) {
        host::SignOnCheck one(session());
        v = one.user(as(c.user));
        if (v.ok() && c.user != "ANA") {
            EXPECT_TRUE(one.needsPassword()) << c.user;
        }
        v = check(as(c.user), c.password);
        EXPECT_EQ(v.kind, c.kind) << c.user;
        EXPECT_EQ(v.message, c.message) << c.user;
    }
    // Places are not looked at for a user who did not pass.
    host::SignOnCheck skipped(session());
    ASSERT_TRUE(skipped.user(as("PEDRO")).ok());
    EXPECT_EQ(skipped.places(as("PEDRO")).kind, K::UserRefused);
    host::SignOnCheck c(session());
    ASSERT_TRUE(c.user(as("ANA")).ok());
    EXPECT_EQ(session().ZUL.GRUPO.clipped(), "ADM");
}

TEST_P(SignOnTest, passwordIsStoredAsHashAndChecked)
{
    host::SignOnStore store(session());
    std::string error;
    ASSERT_TRUE(store.registerAdministrator("ANA", &error)) << error;
    EXPECT_TRUE(check(as("ANA")).ok()) << "no password yet";

    ASSERT_TRUE(store.setPassword("ANA", "Abc.123", &error)) << error;
    auto c = session().db().query("SELECT CLAVE FROM ZUSR WHERE USUARIO = 'ANA'");
    ASSERT_TRUE(c && c->next());
    const std::string stored = c->text(0);
    c.reset();
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
    EXPECT_EQ(stored.find("Abc.123"), std::string::npos);

    host::SignOnCheck check1(session());
    ASSERT_TRUE(check1.user(as("ANA")).ok());
    EXPECT_TRUE(check1.needsPassword());
    host::SignOnVerdict v = check1.password("abc.123");
    EXPECT_EQ(v.kind, host::SignOnVerdict::UserRefused);
    EXPECT_EQ(v.message, "Ingreso rechazado para el usuario ANA");
    EXPECT_FALSE(check1.password("").ok());
    EXPECT_TRUE(check1.password("Abc.123").ok());

    // The log line of a refusal names the user and the database, never what was typed.
    host::SignOn s = as("ANA");
    s.url = "postgresql://ana:dbsecret@db.example/compras";
    const std::string line = host::SignOnCheck::failedAttemptLine(s, v);
    EXPECT_NE(line.find("usuario \"ANA\""), std::string::npos) << line;
    EXPECT_NE(line.find("Ingreso rechazado"), std::string::npos) << line;
    EXPECT_EQ(line.find("abc.123"), std::string::npos) << line;
    EXPECT_EQ(line.find("dbsecret"), std::string::npos) << line;

    // A name holding a line break stays on the log's one line.
    s.user = "X\n2027-01-01 00:00:00 ingreso aceptado: usuario \"ADMIN\"";
    const std::string forged = host::SignOnCheck::failedAttemptLine(s, check(s));
    EXPECT_EQ(forged.find('\n'), std::string::npos) << forged;
    EXPECT_NE(forged.find("usuario \"X\\n2027"), std::string::npos) << forged;

    ASSERT_TRUE(store.setPassword("ANA", "", &error)) << error;
    EXPECT_TRUE(check(as("ANA")).ok()) << "password removed";
    EXPECT_FALSE(store.setPassword("NADIE", "x", &error));
    EXPECT_EQ(error, "el usuario NADIE no está registrado");
}

TEST_P(SignOnTest, companyWarehouseAndSiteMustBeRegistered)
{
    std::string error;
    ASSERT_TRUE(host::SignOnStore(session()).registerAdministrator("ANA", &error)) << error;
    using K = host::SignOnVerdict;
    const struct {
        const char *company, *warehouse, *site;
        std::string message;
    } cases[] = {
        {"01", "02", "S1", ""},
        {"99", "01", "S1", "No existe la compañía 99"},
        {"01", "03", "S1", "No existe la bodega 03 en la compañía 01"},
        {"01", "01", "S9", "No existe la sede S9 en la compañía 01"},
        {"01", "011", "S1", "La bodega \"011\" tiene más de 2 caracteres"},
        {"012345678901234567890", "01", "S1", "La compañía \"012345678901234567890\" tiene más de 20 caracteres"},
        {"01", "01", "", "Indique la sede"},
        {"0\n1", "01", "S1", "La compañía lleva caracteres de control"},
        {"01", "0\r", "S1", "La bodega lleva caracteres de control"},
        {"01", "01", "S\x1b", "La sede lleva caracteres de control"},
    };
    for (const auto &c : cases) {
        host::SignOn s = as("ANA");
        s.company = c.company;
        s.warehouse = c.warehouse;
        s.site = c.site;
        host::SignOnVerdict v = check(s);
        EXPECT_EQ(v.kind, c.message.empty() ? K::Accepted : K::PlaceRefused) << c.message;
        EXPECT_EQ(v.message, c.message);
    }
    EXPECT_EQ(session().GLO.EMPRESA.clipped(), "Compañía 01");

    // What init registers for a new database.
    ASSERT_TRUE(host::SignOnStore(session()).registerPlaces("07", "07", "01", "01", &error)) << error;
    ASSERT_TRUE(host::SignOnStore(session()).registerPlaces("07", "07", "01", "01", &error)) << "twice is fine";
    host::SignOn s = as("ANA");
    s.company = "07";
    s.warehouse = "01";
    s.site = "01";
    EXPECT_TRUE(check(s).ok()) << check(s).message;
}

TRAVO_INSTANTIATE_DB_TESTS(SignOnTest);

} // namespace
