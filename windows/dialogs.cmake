# The glyph chart (Letter) and the text window (Test) with its limited memo.
target_sources(nerumbo_windows PRIVATE
    Letter.h Letter.cpp Letter.ui
    Test.h Test.cpp Test.ui
    LimitedTextEdit.h LimitedTextEdit.cpp
)
