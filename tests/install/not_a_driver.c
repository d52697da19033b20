// A shared library that exports none of the entry points, for
// default_search.sh to offer the probe under the driver's name.
int not_a_driver(void);
int not_a_driver(void) { return 0; }
