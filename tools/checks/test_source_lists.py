#!/usr/bin/env python3
"""The source list check on small trees made for each case."""

import tempfile
import unittest
from pathlib import Path

import source_lists

BUILD_FILES = {
    "app/CMakeLists.txt": "set(TALLYMAR_APP_UNITS\n  features/sales\n  shared)\n"
                          "set(TALLYMAR_APP_SOURCES main_entry.cpp)\n",
    "tests/CMakeLists.txt": "set(TALLYMAR_DATA_TEST_AREAS\n  sales)\n"
                            "set(TALLYMAR_APP_TEST_AREAS\n  register)\n"
                            "set(TALLYMAR_TOOL_TEST_AREAS\n  )\n",
    "bench/CMakeLists.txt": "set(TALLYMAR_BENCHMARKS\n  )\n",
    "app/main_entry.cpp": "",
    "app/features/sales/sources.cmake": "tallymar_data_sources(\n  domain/cart.h\n)\n"
                                        "tallymar_app_sources(\n  presentation/pos.h\n)\n",
    "app/features/sales/domain/cart.h": "",
    "app/features/sales/presentation/pos.h": "",
    "app/shared/sources.cmake": "tallymar_app_sources(\n  label.h\n)\n",
    "app/shared/label.h": "",
    "tests/data/sales/sources.cmake": "tallymar_test_sources(\n  cart_test.cpp\n)\n",
    "tests/data/sales/cart_test.cpp": "",
    "tests/app/register/sources.cmake": "tallymar_test_sources(\n  pos_test.cpp\n)\n",
    "tests/app/register/pos_test.cpp": "",
}


class SourceListsTest(unittest.TestCase):
    def setUp(self):
        holder = tempfile.TemporaryDirectory()
        self.addCleanup(holder.cleanup)
        self.root = Path(holder.name)
        for rel, text in BUILD_FILES.items():
            self.put(rel, text)

    def put(self, rel, text=""):
        path = self.root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def faults(self, write=False):
        return source_lists.run(self.root, write)

    def test_a_tree_whose_lists_agree_with_the_disk_passes(self):
        self.assertEqual(self.faults(), [])

    def test_each_kind_of_fault_is_named(self):
        self.put("app/features/sales/data/sales_repository.cpp")
        (self.root / "app/shared/label.h").unlink()
        self.put("app/features/tables/domain/table.h")
        self.put("tests/app/checkout/checkout_test.cpp")
        self.put("tools/loose/main.cpp")
        faults = "\n".join(self.faults())
        for expected in ("app/features/sales/data/sales_repository.cpp is in no list",
                         "app/shared/label.h is listed in app/shared/sources.cmake but does not exist",
                         "app/features/tables/ is not in TALLYMAR_APP_UNITS",
                         "app/features/tables/domain/table.h is in no list",
                         "tests/app/checkout/ is not in TALLYMAR_APP_TEST_AREAS",
                         "tests/app/checkout/checkout_test.cpp is in no list",
                         "tools/loose/main.cpp is in no list"):
            self.assertIn(expected, faults)

    def test_a_file_its_cmakelists_names_needs_no_list(self):
        self.put("tools/gallery/CMakeLists.txt", "add_executable(gallery main.cpp)\n")
        self.put("tools/gallery/main.cpp")
        self.assertEqual(self.faults(), [])

    def test_a_file_listed_under_another_library_than_its_folders_fails(self):
        self.put("app/features/sales/sources.cmake",
                 "tallymar_app_sources(\n  domain/cart.h\n  presentation/pos.h\n)\n")
        self.put("app/core/sync/sources.cmake", "tallymar_data_sources(\n  pull.h\n)\n")
        self.put("app/core/sync/pull.h")
        faults = self.faults()
        for expected in (
                "app/core/sync/pull.h is listed under tallymar_data_sources in "
                "app/core/sync/sources.cmake but its folder goes to tallymar_sync_sources",
                "app/features/sales/domain/cart.h is listed under tallymar_app_sources in "
                "app/features/sales/sources.cmake but its folder goes to tallymar_data_sources"):
            self.assertIn(expected, faults)

    def test_write_mends_the_lists(self):
        self.put("app/features/sales/sources.cmake",
                 "tallymar_data_sources(\n  domain/cart.h\n)\n"
                 "tallymar_app_sources(\n  presentation/pos.h\n  gone.h\n)\n")
        self.put("app/features/sales/data/sales_repository.cpp")
        self.put("app/features/sales/presentation/checkout.h")
        self.put("tests/app/checkout/checkout_test.cpp")
        self.put("tests/support/ui/closed_server.cpp")
        self.assertEqual(self.faults(write=True), [])
        self.assertEqual(self.faults(), [])
        sales = source_lists.read_list(self.root / "app/features/sales/sources.cmake")
        self.assertEqual(dict(sales), {
            "tallymar_app_sources": ["presentation/checkout.h", "presentation/pos.h"],
            "tallymar_data_sources": ["data/sales_repository.cpp", "domain/cart.h"]})
        self.assertEqual(source_lists.read_list(self.root / "tests/support/ui/sources.cmake"),
                         [("tallymar_test_sources", ["closed_server.cpp"])])
        areas = (self.root / "tests/CMakeLists.txt").read_text()
        self.assertIn("set(TALLYMAR_APP_TEST_AREAS\n  checkout\n  register)", areas)


if __name__ == "__main__":
    unittest.main()
