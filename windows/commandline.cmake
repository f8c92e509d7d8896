target_sources(nerumbo_windows PRIVATE
    CommandLine.h CommandLine.cpp
)
# NerumboVersion.h, written by CMake from the project's version.
target_include_directories(nerumbo_windows PRIVATE ${PROJECT_BINARY_DIR}/generated)
