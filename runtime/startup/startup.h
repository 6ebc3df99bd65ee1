#pragma once
int zept_main(int argc, char** argv);
