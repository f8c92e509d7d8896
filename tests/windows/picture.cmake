nerumbo_add_test(tst_picture
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picture.cpp
    LIBS nerumbo_windows Qt6::Gui)
# The sample files are shared with the fuzzers, which seed from them.
target_include_directories(tst_picture PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
