#!/usr/bin/env python3
"""The layer check on small trees made for each case."""

import tempfile
import unittest
from pathlib import Path

import check_layers


def tree(files):
    """A temporary app tree: {relative path: [included paths]}."""
    holder = tempfile.TemporaryDirectory()
    root = Path(holder.name)
    for rel, targets in files.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        body = "".join(f'#include "{t}"\n' for t in targets)
        path.write_text("#pragma once\n#include <QString>\n" + body, encoding="utf-8")
    return holder, root


class LayerCheckTest(unittest.TestCase):
    def faults(self, files):
        holder, root = tree(files)
        with holder:
            return check_layers.check(root)

    def test_a_tree_that_points_one_way_passes(self):
        self.assertEqual(self.faults({
            "main_entry.h": [],
            "main_entry.cpp": ["main_entry.h", "startup/boot.h"],
            "startup/boot.h": ["main_entry.h", "shell/gate.h"],
            "shell/gate.h": ["features/sales/presentation/pos.h", "shared/label.h"],
            "features/sales/presentation/pos.h": [
                "features/sales/domain/cart.h", "features/products/domain/product.h",
                "features/products/providers/products.h", "shared/label.h",
                "core/utils/clock.h", "ui/theme/theme.h"],
            "features/sales/domain/cart.h": ["features/products/domain/product.h"],
            "features/sales/data/repo.h": ["features/sales/domain/cart.h",
                                           "core/database/db.h"],
            "features/products/domain/product.h": [],
            "features/products/providers/products.h": ["features/products/data/repo.h"],
            "features/products/data/repo.h": ["core/database/db.h"],
            "features/products/data/repo.cpp": ["features/products/data/repo.h"],
            "shared/label.h": ["core/utils/clock.h", "ui/theme/theme.h"],
            "ui/theme/theme.h": ["core/state/state.h"],
            "core/state/state.h": ["core/utils/clock.h"],
            "core/utils/clock.h": [],
            "core/database/db.h": ["core/utils/clock.h", "Qt/not_in_the_tree.h"],
        }), [])

    def test_a_cycle_between_two_folders_fails_and_names_its_edges(self):
        faults = self.faults({
            "shared/kit.cpp": ["shell/menu.h"],
            "shell/menu.h": ["shared/kit.h"],
            "shared/kit.h": [],
        })
        self.assertEqual(len(faults), 1)
        self.assertIn("include cycle between shared, shell", faults[0])
        self.assertIn("shared/kit.cpp -> shell/menu.h", faults[0])
        self.assertIn("shell/menu.h -> shared/kit.h", faults[0])

    def test_a_long_cycle_through_features_fails(self):
        faults = self.faults({
            "features/a/providers/p.h": ["features/b/providers/p.h"],
            "features/b/providers/p.h": ["features/c/domain/d.h"],
            "features/c/domain/d.h": ["features/a/providers/p.h"],
        })
        self.assertEqual(len(faults), 1)
        self.assertIn("features/a/providers, features/b/providers, features/c/domain",
                      faults[0])

    def test_features_may_meet_at_layer_grain_without_a_cycle(self):
        # auth's domain reads staff's domain while staff's screens read auth's providers.
        self.assertEqual(self.faults({
            "features/auth/domain/session.h": ["features/staff/domain/staff.h"],
            "features/auth/providers/session.h": ["features/auth/domain/session.h"],
            "features/staff/presentation/list.h": ["features/auth/providers/session.h"],
            "features/staff/domain/staff.h": [],
        }), [])

    def test_core_including_a_feature_or_the_ui_fails_even_without_a_cycle(self):
        faults = self.faults({
            "core/printing/receipt.h": ["features/business/domain/business.h",
                                        "ui/theme/frame.h"],
            "features/business/domain/business.h": [],
            "ui/theme/frame.h": [],
        })
        self.assertEqual(sorted(faults), [
            "core includes features: core/printing/receipt.h -> "
            "features/business/domain/business.h",
            "core includes ui: core/printing/receipt.h -> ui/theme/frame.h"])

    def test_core_edges_follow_the_table(self):
        faults = self.faults({
            "core/errors/text.cpp": ["core/database/sqlite_error.h"],
            "core/database/sqlite_error.h": ["core/errors/error.h"],
            "core/errors/error.h": [],
            "core/gadgets/thing.h": ["core/errors/error.h"],
        })
        self.assertIn("core/errors may not include core/database: core/errors/text.cpp -> "
                      "core/database/sqlite_error.h", faults)
        self.assertIn("core/gadgets is not in the table of core's edges: "
                      "core/gadgets/thing.h -> core/errors/error.h", faults)
        self.assertTrue(any(f.startswith("include cycle between core/database, core/errors")
                            for f in faults))

    def test_a_screen_reading_the_database_fails(self):
        self.assertEqual(self.faults({
            "features/settings/presentation/dialog.cpp": ["core/database/dao.h"],
            "core/database/dao.h": [],
        }), ["presentation includes core/database: features/settings/presentation/dialog.cpp "
             "-> core/database/dao.h"])

    def test_a_header_implemented_in_another_folder_fails(self):
        self.assertEqual(self.faults({
            "shell/session.cpp": ["features/staff/providers/session.h"],
            "features/staff/providers/session.h": [],
        }), ["implemented outside its folder: features/staff/providers/session.h in "
             "shell/session.cpp"])

    def test_a_domain_including_data_fails(self):
        faults = self.faults({
            "features/staff/domain/role.h": ["features/staff/data/mapper.h"],
            "features/staff/data/mapper.h": [],
        })
        self.assertEqual(faults, ["domain includes data: features/staff/domain/role.h -> "
                                  "features/staff/data/mapper.h"])

    def test_another_features_internals_fail_its_domain_and_providers_do_not(self):
        faults = self.faults({
            "features/sales/presentation/pos.cpp": [
                "features/auth/data/session.h", "features/auth/presentation/menu.h",
                "features/auth/providers/session.h", "features/auth/domain/staff.h"],
            "features/auth/data/session.h": [],
            "features/auth/presentation/menu.h": [],
            "features/auth/providers/session.h": [],
            "features/auth/domain/staff.h": [],
        })
        self.assertEqual(sorted(faults), [
            "features/sales includes internals of features/auth: "
            "features/sales/presentation/pos.cpp -> features/auth/data/session.h",
            "features/sales includes internals of features/auth: "
            "features/sales/presentation/pos.cpp -> features/auth/presentation/menu.h",
        ])

    def test_a_data_layer_file_including_a_higher_library_fails(self):
        # Each of these links today only because the symbol stays undefined until load time.
        for source, target, libraries in (
                ("features/sales/domain/receipt.h", "core/sync/sync_service.h", "data/sync"),
                ("features/sales/data/repo.cpp", "core/printing/receipt_data.h", "data/app"),
                ("features/staff/domain/role.h", "shared/label.h", "data/app"),
                ("features/staff/data/mapper.cpp", "ui/theme/theme.h", "data/app")):
            lower, higher = libraries.split("/")
            with self.subTest(source=source):
                self.assertEqual(self.faults({source: [target], target: []}), [
                    f"the {lower} library includes the {higher} library: {source} -> {target}"])

    def test_each_library_may_include_the_ones_below_it_and_the_host_contract(self):
        self.assertEqual(self.faults({
            "main_entry.h": [],
            "core/diagnostics/hooks.cpp": ["main_entry.h"],
            "features/sales/providers/sales.h": ["features/sales/data/repo.h",
                                                 "core/utils/receipt_data.h"],
            "features/sales/data/repo.h": ["features/sales/domain/cart.h"],
            "features/sales/domain/cart.h": ["l10n/texts.h"],
            "l10n/texts.h": [],
            "core/utils/receipt_data.h": [],
            "core/sync/engine.h": ["core/utils/receipt_data.h"],
            "features/sales/presentation/pos.h": ["core/sync/engine.h",
                                                  "features/sales/providers/sales.h"],
        }), [])

    def test_an_include_beside_the_file_counts_like_a_rooted_one(self):
        faults = self.faults({
            "diagnostics/hooks.cpp": ["startup_flag.h"],
            "diagnostics/startup_flag.h": ["startup/boot.h"],
            "startup/boot.h": ["diagnostics/hooks.h"],
            "diagnostics/hooks.h": [],
        })
        self.assertEqual(len(faults), 1)
        self.assertIn("include cycle between diagnostics, startup", faults[0])

    def test_a_header_of_the_tree_spelt_another_way_fails(self):
        # Each spelling would hide an include of core/database from a screen.
        for spelling in ('"../../../core/database/db.h"', '"../../../core/../core/database/db.h"',
                         '<core/database/db.h>'):
            with self.subTest(spelling=spelling):
                holder, root = tree({"core/database/db.h": [], "core/utils/clock.h": []})
                with holder:
                    screen = root / "features/sales/presentation/pos.cpp"
                    screen.parent.mkdir(parents=True)
                    screen.write_text(f"#include {spelling}\n", encoding="utf-8")
                    nested = root / "core/nested.cpp"
                    nested.write_text("#include <QString>\n#include <vector>\n",
                                      encoding="utf-8")
                    faults = check_layers.check(root)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn("core/database/db.h", faults[0])
                self.assertIn("features/sales/presentation/pos.cpp", faults[0])

    def test_a_path_below_the_including_folder_fails_a_bare_sibling_passes(self):
        holder, root = tree({"core/database/db.h": [], "core/database/daos/sale_dao.h": [],
                             "core/database/db.cpp": ["db.h", "daos/sale_dao.h"]})
        with holder:
            faults = check_layers.check(root)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('"daos/sale_dao.h"', faults[0])


if __name__ == "__main__":
    unittest.main()
