nerumbo_add_test(tst_openpicture SOURCES tst_openpicture.cpp LIBS nerumbo_windows)
nerumbo_add_test(tst_printing SOURCES tst_printing.cpp LIBS nerumbo_windows)
nerumbo_add_test(tst_cups SOURCES tst_cups.cpp LIBS nerumbo_windows)
nerumbo_add_test(tst_commands SOURCES tst_commands.cpp LIBS nerumbo_windows)
