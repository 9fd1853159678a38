/*
 * Declares an empty struct; including this header brings in nothing else.
 */
#pragma once
struct Low {};
