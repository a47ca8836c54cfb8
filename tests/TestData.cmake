# TestData.h, where the tests find their data, generated into the build folder
# from tests/TestData.h.in; folivant_test_data(<target>) lets a target include
# it. The folders kept outside the repository are cache variables, and the
# environment variables of the same names override them when the tests run.
# The main build and the fuzz build (fuzz/CMakeLists.txt) both include this.
get_filename_component(FOLIVANT_TEST_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
get_filename_component(shared_dir ${FOLIVANT_TEST_SOURCE_DIR}/../shared ABSOLUTE)
set(FOLIVANT_CORPUS_DIR ${shared_dir}/corpus/workbooks
    CACHE PATH "The shared corpus of real workbooks, kept outside the repository")
set(FOLIVANT_MDB_DIR ${shared_dir}/mdb CACHE PATH "The old Access databases, kept outside the repository")
configure_file(${CMAKE_CURRENT_LIST_DIR}/TestData.h.in ${CMAKE_BINARY_DIR}/test-data/TestData.h @ONLY)

function(folivant_test_data target)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/test-data)
endfunction()

# A test that needs a folder kept outside the repository skips, with
# SKIP_WITHOUT_FOLDER, when it is not there: ctest reports it as skipped.
set(FOLIVANT_OUTSIDE_DATA_SKIP "SKIP +: [^\n]*is kept outside the repository and is not there")
