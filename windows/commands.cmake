target_sources(nerumbo_windows PRIVATE
    OpenPictureDialog.h OpenPictureDialog.cpp
    Printing.h Printing.cpp
)
