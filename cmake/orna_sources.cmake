# The sources of the Qt-free core, listed once. The native libraries
# (platform/, protocol/, engine/, report/), the page's WebAssembly engine
# (web/engine/) and the oracle's literal engine (tests/oracle/) all take them
# from here, so that a new file is named in one place. Paths are absolute,
# from this file's folder.
get_filename_component(ORNA_SOURCES_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(orna_source_list variable)
  list(TRANSFORM ARGN PREPEND ${ORNA_SOURCES_ROOT}/)
  set(${variable} ${ARGN} PARENT_SCOPE)
endfunction()

orna_source_list(ORNA_PLATFORM_SOURCES
  platform/cp1251.cpp
  platform/regional_settings.cpp
  platform/clock.cpp
  platform/file_system.cpp
  platform/text_file.cpp
  platform/large_buffer.cpp
  platform/extended_float.cpp
  platform/code_pages.cpp
  platform/cyrillic_detector.cpp)

orna_source_list(ORNA_PROTOCOL_SOURCES protocol/protocol.cpp)

# The run itself: its driver, stages, rules and lists. The literal engine of
# the oracle compiles these over primitives of its own.
orna_source_list(ORNA_ENGINE_RUN_SOURCES
  engine/run/analysis.cpp
  engine/run/file_name_topic.cpp
  engine/run/fixed4.cpp
  engine/lists/lists_folder.cpp
  engine/passes/normalisation.cpp
  engine/run/preprocessing.cpp
  engine/lists/word_list.cpp)
# The fast primitives and passes, and what stands on them.
orna_source_list(ORNA_ENGINE_PASS_SOURCES
  engine/passes/capitals_pass.cpp
  engine/explain/explain.cpp
  engine/passes/word_ranges.cpp
  engine/passes/byte_passes.cpp
  engine/passes/word_start_count.cpp
  engine/passes/group_count.cpp
  engine/passes/service_word_removal.cpp
  engine/passes/ordered_removal.cpp
  engine/lists/lists_cache.cpp
  engine/lists/lists_check.cpp
  engine/passes/primitives.cpp
  engine/passes/traced_passes.cpp)
set(ORNA_ENGINE_SOURCES ${ORNA_ENGINE_RUN_SOURCES} ${ORNA_ENGINE_PASS_SOURCES})

orna_source_list(ORNA_REPORT_SOURCES
  report/json_report.cpp
  report/recorded_run.cpp
  report/batch_table.cpp
  report/run_summary.cpp
  report/prose_check.cpp
  report/file_name_text.cpp)

# The readers that need no library nor a reader process: the choice among
# readers, plain text, RTF and the rules of a PDF's lines. The native
# library adds the readers that run in reader processes; the page's engine
# adds its own stand-ins for those (web/engine/page_readers.cpp).
orna_source_list(ORNA_DOCUMENTS_PORTABLE_SOURCES
  documents/document_text.cpp
  documents/read_support.cpp
  documents/plain_text_reader.cpp
  documents/rtf_reader.cpp
  documents/pdf_text.cpp)
# The readers of zip containers and markup (libzip, pugixml, libxml2): the
# module orna-markup-readers.so natively, linked in the page's engine.
orna_source_list(ORNA_DOCUMENTS_MARKUP_SOURCES
  documents/markup_readers.cpp
  documents/zip_archive.cpp
  documents/xml_support.cpp
  documents/office_readers.cpp
  documents/html_reader.cpp
  documents/book_readers.cpp)

orna_source_list(ORNA_SERVICE_SOURCES
  service/analyse_document.cpp
  service/passage_marks.cpp)
