/*
 * Covers staff accounts from the PIN digest up to the repository and the DAO beneath it. A PIN is
 * stored as a salted digest, and verifying it needs the matching business, account id and an
 * active account. The tests run the repository's futures to completion with await, then read the
 * staff_users table directly to check what was really written. Changes are expected to set
 * sync_status back to pending, which is why some tests first force it to synced.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "core/database/daos/staff_dao.h"
#include "core/utils/pin_hash.h"
#include "features/staff/data/mappers/staff_mapper.h"
#include "features/staff/data/repositories/staff_repository_impl.h"
#include "support/backoffice_fixture.h"

namespace {

// TestDb is a base class, so its db is built before repo's initializer uses it.
struct StaffFixture : TestDb {
    StaffRepositoryImpl repo{db};

    StaffEntity make(const QString& name, const QString& pin, StaffRole role = StaffRole::cashier,
                     const QString& business = QStringLiteral("b1")) {
        return await(repo.create(business, name, pin, role));
    }
    std::optional<StaffEntity> verify(const QString& pin, const QString& id,
                                      const QString& business = QStringLiteral("b1")) {
        return await(repo.verifyPin(business, pin, id));
    }
};

}  // namespace

TEST(PinHash, IsSha256OfSaltColonPinInLowerCaseHex) {
    const QString salt = QStringLiteral("0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b");
    // The expected digest is built here from raw bytes, apart from hashPin, so the salt, the colon
    // and the PIN are checked to be joined in that order.
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray("0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b:1234"),
                                 QCryptographicHash::Sha256)
            .toHex());
    EXPECT_EQ(hashPin("1234", salt), expected);
    // SHA-256 gives 32 bytes, which is 64 hex digits.
    EXPECT_EQ(hashPin("1234", salt).size(), 64);
    // A fixed vector (sha256 of "s:1234"), so the stored form can never drift.
    EXPECT_EQ(hashPin("1234", "s"),
              "663e504d0f9c7f45da38f1fc40ca8c18dd1abe4614f49333762cc02ba8b47c97");
    EXPECT_NE(hashPin(" 1234", salt), hashPin("1234", salt)) << "the PIN is digested as passed";
    EXPECT_EQ(
        hashPin(QStringLiteral("\u00e9"), "s"),
        QString::fromLatin1(
            QCryptographicHash::hash(QByteArray("s:\xc3\xa9"), QCryptographicHash::Sha256).toHex()))
        << "UTF-8 bytes";
}

TEST(StaffMapper, ReadsOnlyExactRoleNames) {
    // Matching is case-sensitive, and whatever is not recognised, including the empty text, falls
    // back to cashier instead of failing. "Manager" therefore does not get the manager role.
    const struct {
        const char* stored;
        StaffRole role;
    } cases[] = {{"admin", StaffRole::admin},     {"manager", StaffRole::manager},
                 {"waiter", StaffRole::waiter},   {"kitchen", StaffRole::kitchen},
                 {"Manager", StaffRole::cashier}, {"owner", StaffRole::cashier},
                 {"", StaffRole::cashier}};
    for (const auto& c : cases) {
        const StaffUser row("s1", "b1", "Ann", c.stored, "salt", "hash", true,
                            QDateTime::fromSecsSinceEpoch(0), "pending");
        EXPECT_EQ(StaffRowMapping::toEntity(row).role, c.role) << c.stored;
    }
    // This text carries the type name and is not the stored form, which is the bare role name such
    // as "kitchen".
    EXPECT_EQ(toString(StaffRole::kitchen), "StaffRole.kitchen");
}

TEST(StaffRepository, CreateStoresSaltedDigestAndVerifiesOnlyTheRightAccount) {
    StaffFixture f;
    // The name is trimmed on create, but the PIN is not, as the " 1234" check further down shows.
    const StaffEntity ann = f.make("  Ann  ", "1234", StaffRole::manager);
    EXPECT_EQ(ann.displayName, "Ann");
    EXPECT_EQ(ann.role, StaffRole::manager);
    EXPECT_TRUE(ann.isActive);

    // The salt is random, so the test reads it back and recomputes the digest with it; 36 is the
    // length of a UUID written with hyphens.
    const QString salt = f.text("SELECT pin_salt FROM staff_users WHERE id = ?", {ann.id});
    EXPECT_EQ(salt.size(), 36);
    EXPECT_EQ(f.text("SELECT pin_hash FROM staff_users WHERE id = ?", {ann.id}),
              hashPin("1234", salt));
    EXPECT_EQ(f.text("SELECT sync_status FROM staff_users WHERE id = ?", {ann.id}), "pending");

    // The ASSERT stops the test on an empty result, since the next line dereferences it.
    ASSERT_TRUE(f.verify("1234", ann.id));
    EXPECT_EQ(f.verify("1234", ann.id)->id, ann.id);
    EXPECT_FALSE(f.verify("1235", ann.id));
    EXPECT_FALSE(f.verify(" 1234", ann.id)) << "create and verify digest the PIN as passed";
    EXPECT_FALSE(f.verify("1234", ann.id, "b2")) << "another business";
    EXPECT_FALSE(f.verify("1234", "no-such-id"));

    // Bob has the same PIN as Ann on purpose: only a different salt can make the two digests
    // differ.
    const StaffEntity bob = f.make("Bob", "1234");
    EXPECT_NE(f.text("SELECT pin_hash FROM staff_users WHERE id = ?", {bob.id}),
              f.text("SELECT pin_hash FROM staff_users WHERE id = ?", {ann.id}))
        << "each account has its own salt";
}

TEST(StaffRepository, UpdateProfileTrimsPinAndKeepsOldOneWhenBlank) {
    StaffFixture f;
    const StaffEntity ann = f.make("Ann", "1234");
    // Starting from synced makes the later check for pending prove that the update itself marked
    // the row. With one account in the table, the reads below need no WHERE clause.
    f.exec("UPDATE staff_users SET sync_status = 'synced'");

    // Only spaces: the stored PIN stays.
    ASSERT_TRUE(await(
        f.repo.updateProfile("b1", " Ann B ", QStringLiteral("   "), StaffRole::admin, ann.id)));
    EXPECT_TRUE(f.verify("1234", ann.id));
    EXPECT_EQ(f.text("SELECT display_name FROM staff_users"), "Ann B");
    EXPECT_EQ(f.text("SELECT role FROM staff_users"), "admin");
    EXPECT_EQ(f.text("SELECT sync_status FROM staff_users"), "pending");

    // The same PIN again: a new salt and digest, and it still verifies (trimmed).
    const QString oldHash = f.text("SELECT pin_hash FROM staff_users");
    // Unlike create, updateProfile trims the PIN before digesting it, so " 1234 " is stored as
    // "1234" and verifies in that form. The digest changes although the PIN does not, because a
    // new salt is drawn.
    ASSERT_TRUE(await(
        f.repo.updateProfile("b1", "Ann", QStringLiteral(" 1234 "), StaffRole::admin, ann.id)));
    EXPECT_NE(f.text("SELECT pin_hash FROM staff_users"), oldHash);
    EXPECT_TRUE(f.verify("1234", ann.id));

    ASSERT_TRUE(
        await(f.repo.updateProfile("b1", "Ann", QStringLiteral("9999"), StaffRole::admin, ann.id)));
    EXPECT_FALSE(f.verify("1234", ann.id)) << "the old PIN stops verifying";
    EXPECT_TRUE(f.verify("9999", ann.id));

    // A wrong business or an unknown id gives false, not an error, and leaves the row alone. The
    // nullopt means that no new PIN is given.
    EXPECT_FALSE(await(f.repo.updateProfile("b2", "X", std::nullopt, StaffRole::admin, ann.id)));
    EXPECT_FALSE(await(f.repo.updateProfile("b1", "X", std::nullopt, StaffRole::admin, "nope")));
    EXPECT_EQ(f.text("SELECT display_name FROM staff_users"), "Ann") << "nothing written";
}

TEST(StaffRepository, InactiveAccountsCannotSignInAndLeaveDefaultLists) {
    StaffFixture f;
    const StaffEntity ann = f.make("Ann", "1234");
    f.make("bob", "1111");
    f.make("Carol", "2222");

    ASSERT_TRUE(await(f.repo.setActive("b1", false, ann.id)));
    // The repository's getById hides inactive accounts, so the result is empty although the row is
    // still there.
    EXPECT_FALSE(await(f.repo.getById(ann.id)));
    EXPECT_FALSE(f.verify("1234", ann.id));
    EXPECT_FALSE(await(f.repo.setActive("b2", true, ann.id))) << "another business";

    Recorder<std::vector<StaffEntity>> active, all;
    // By default the watched list leaves inactive accounts out; the true on the next line includes
    // them.
    active.follow(f.repo.watchForBusiness("b1"));
    all.follow(f.repo.watchForBusiness("b1", true));
    // The lists arrive through streams, so pending work has to run before last() is read.
    settle(*f.db);
    auto names = [](const std::vector<StaffEntity>& list) {
        QStringList out;
        for (const auto& e : list) out << e.displayName;
        return out;
    };
    // The order follows character codes: 'C' is 67 and 'b' is 98, so Carol comes before bob.
    EXPECT_EQ(names(active.last()), QStringList({"Carol", "bob"})) << "capitals sort first";
    EXPECT_EQ(names(all.last()), QStringList({"Ann", "Carol", "bob"}));

    // No new watch is started here; the recorder from before must receive the changed list by
    // itself.
    ASSERT_TRUE(await(f.repo.setActive("b1", true, ann.id)));
    settle(*f.db);
    EXPECT_EQ(names(active.last()), QStringList({"Ann", "Carol", "bob"})) << "live list";
    EXPECT_TRUE(f.verify("1234", ann.id));
}

TEST(StaffDao, UpdateStaffReplacesTheWholeRowAndNeedsRequiredColumns) {
    StaffFixture f;
    const StaffEntity ann = f.make("Ann", "1234");
    // Both columns are moved away from their defaults, so the checks after the replacement can
    // tell a reset value from one left untouched.
    f.exec("UPDATE staff_users SET is_active = 0, sync_status = 'synced'");
    // The DAO's getById still returns the row of an inactive account, unlike the repository's
    // method of the same name.
    const StaffUser row = *await(f.db->staffDao().getById(ann.id));

    // is_active and sync_status are left unset on purpose. updateStaff writes a whole row, so an
    // absent column takes its default and does not keep the stored value; a caller who wants it
    // kept must copy it.
    StaffUsersCompanion::Fields fields;
    fields.id = row.id();
    fields.businessId = row.businessId();
    fields.displayName = QStringLiteral("Ann");
    fields.role = row.role();
    fields.pinSalt = row.pinSalt();
    fields.pinHash = row.pinHash();
    fields.createdAt = row.createdAt();
    EXPECT_TRUE(await(f.db->staffDao().updateStaff(StaffUsersCompanion(fields))));
    EXPECT_EQ(f.count("SELECT is_active FROM staff_users"), 1) << "absent: back to its default";
    EXPECT_EQ(f.text("SELECT sync_status FROM staff_users"), "pending");

    // A default-built Value counts as absent. The pin hash has no default to fall back on, so the
    // future ends in an error, whose text failureOf returns.
    fields.pinHash = Value<QString>();
    EXPECT_FALSE(failureOf(f.db->staffDao().updateStaff(StaffUsersCompanion(fields))).isEmpty())
        << "a replacement without every required column is refused";
}
