nerumbo_add_test(tst_letter SOURCES tst_letter.cpp LIBS nerumbo_windows)
nerumbo_add_test(tst_mtesto SOURCES tst_mtesto.cpp LIBS nerumbo_windows)
