#pragma once

// Installs the program's own English translation, which gives every text that says a count its
// singular and plural form ("and 1 more", "and 5 more"); without it Qt only puts in the number.
class ProgramTranslation
{
public:
    // Installs the translation into the running application, once; a translator installed after
    // it (another language) is asked first.
    static void install();
};
