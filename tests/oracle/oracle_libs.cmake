# The oracle libraries, for the tests here and for the differential fuzz
# target and the benchmarks, which include this file when the tests are off.
if(TARGET orna_oracle)
  return()
endif()
set(ORNA_ORACLE_DIR ${CMAKE_SOURCE_DIR}/tests/oracle)
add_library(orna_oracle STATIC ${ORNA_ORACLE_DIR}/literal_primitives.cpp ${ORNA_ORACLE_DIR}/explain_by_own_pass.cpp)
target_link_libraries(orna_oracle PUBLIC orna_engine)

# A whole engine that runs on the literal primitives: the engine's own sources
# with literal_engine.cpp in place of the fast primitives and passes, all
# compiled with the namespace renamed to orna_literal, so that one program can
# hold both engines and compare whole runs.
include(${CMAKE_SOURCE_DIR}/cmake/orna_sources.cmake)
add_library(orna_literal_engine STATIC
  ${ORNA_ORACLE_DIR}/literal_engine.cpp
  ${ORNA_ORACLE_DIR}/literal_primitives.cpp
  ${ORNA_ORACLE_DIR}/whole_run.cpp
  ${ORNA_ENGINE_RUN_SOURCES}
  ${ORNA_PLATFORM_SOURCES}
  ${ORNA_PROTOCOL_SOURCES}
)
target_include_directories(orna_literal_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(orna_literal_engine PRIVATE orna=orna_literal ORNA_WHOLE_RUN_FUNCTION=RunLiteral
                           ORNA_INSTALLED_LISTS_DIR="${ORNA_INSTALLED_LISTS_DIR}")
