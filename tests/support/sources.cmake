# The data tests' shared fixtures (QtCore only).
# Kept by tools/checks/source_lists.py --write; edit by hand as you like.
tallymar_test_sources(
  backoffice_fixture.h
  counting_sync_engine.h
  damaged_files.h
  database_fixture.h
  escpos_reader.cpp
  escpos_reader.h
  future_waits.h
  held_index_pool.h
  layered_overrides.h
  print_qstring.h
  python_csv.h
  report_grouped_statements.cpp
  report_grouped_statements.h
  report_per_line.cpp
  report_per_line.h
  sample_catalogue.cpp
  sample_catalogue.h
  sample_receipts.cpp
  sample_receipts.h
  stream_recorder.h
  temp_dir.h
  test_clock.h
  text_tables.h
  time_zone_scope.h
)
