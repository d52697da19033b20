"""The serialized driver from Python threads through ctypes, as a threaded
interpreter host calls it: the core sees one call at a time; the same core
without the option sees calls side by side. Arguments: the two libraries."""
import ctypes
import sys
import threading


def most_at_once(path):
    driver = ctypes.CDLL(path)
    driver.cea.restype = ctypes.c_int
    driver.cea.argtypes = [ctypes.c_int]
    driver.cea(0)
    wrong = []

    def calls():
        for _ in range(10):
            if driver.cea(1) != 1:
                wrong.append(1)

    threads = [threading.Thread(target=calls) for _ in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if wrong:
        sys.exit(f"{path}: {len(wrong)} wrong answers")
    return driver.cea(0)


serialized, unserialized = sys.argv[1], sys.argv[2]
most = most_at_once(serialized)
if most != 1:
    sys.exit(f"serialized driver: {most} calls in its core at once")
most = most_at_once(unserialized)
if most < 2:
    sys.exit(f"driver without the lock: its calls never overlapped ({most})")
print("ok")
