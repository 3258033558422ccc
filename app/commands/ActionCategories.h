// The category text of the application's actions, in the names mapper's
// form ("[ClassA, ClassB]: Category;"), registered when the library loads.
#pragma once

const char* ActionCategoriesText();
