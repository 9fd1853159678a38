/*
 * Declares one empty struct and includes no other header.
 */
#pragma once
struct Bottom {};
