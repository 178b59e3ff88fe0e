/* Writes three upeer::Holder samples with Cyclone DDS (XCDR1): pick selects a (id 1), selects no case with the
 * discriminator 0 (id 2, legal in DDS-XTypes: a union is then its discriminator alone) and selects b (id 3).
 * "sub" reads them for a few seconds and prints each on a line of its own.
 * Usage: union_peer pub|sub <domain>. Run only inside a private network namespace (record-union-no-case.sh); every
 * wait is bounded. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "dds/dds.h"
#include "UnionPeer.h"

#define CHECK(x) do { if ((x) < 0) { fprintf(stderr, "%s failed: %s\n", #x, dds_strretcode(x)); exit(2); } } while (0)

static void read_samples(dds_entity_t rd)
{
  for (int i = 0; i < 80; i++) {
    void *samples[1] = { NULL };
    dds_sample_info_t info[1];
    dds_return_t n = dds_take(rd, samples, info, 1, 1);
    CHECK(n);
    if (n == 1 && info[0].valid_data) {
      const upeer_Holder *s = samples[0];
      printf("Holder id=%d pick._d=%d", s->id, s->pick._d);
      if (s->pick._d == 1)
        printf(" pick.a=%d", s->pick._u.a);
      else if (s->pick._d == 2)
        printf(" pick.b=\"%s\"", s->pick._u.b);
      printf(" sentinel=%u\n", s->sentinel);
      fflush(stdout);
    }
    if (n == 1)
      CHECK(dds_return_loan(rd, samples, n));
    else
      dds_sleepfor(DDS_MSECS(100));
  }
}

int main(int argc, char **argv)
{
  if (argc != 3 || (strcmp(argv[1], "pub") != 0 && strcmp(argv[1], "sub") != 0)) {
    fprintf(stderr, "usage: union_peer pub|sub <domain>\n");
    return 1;
  }
  const int pub = strcmp(argv[1], "pub") == 0;
  dds_entity_t pp = dds_create_participant((dds_domainid_t)atoi(argv[2]), NULL, NULL);
  CHECK(pp);
  dds_entity_t tp = dds_create_topic(pp, &upeer_Holder_desc, "UnionTopic", NULL, NULL);
  CHECK(tp);
  dds_qos_t *qos = dds_create_qos();
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(1));
  dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, 0);
  dds_entity_t wr = pub ? dds_create_writer(pp, tp, qos, NULL) : dds_create_reader(pp, tp, qos, NULL);
  dds_delete_qos(qos);
  CHECK(wr);
  if (!pub) {
    read_samples(wr);
    CHECK(dds_delete(pp));
    return 0;
  }
  for (int i = 0; i < 100; i++) {
    dds_publication_matched_status_t st;
    CHECK(dds_get_publication_matched_status(wr, &st));
    if (st.current_count > 0)
      break;
    dds_sleepfor(DDS_MSECS(100));
  }
  dds_sleepfor(DDS_MSECS(500));

  upeer_Holder s;
  memset(&s, 0, sizeof s);
  s.id = 1;
  s.pick._d = 1;
  s.pick._u.a = 7;
  s.sentinel = 0xE1;
  CHECK(dds_write(wr, &s));
  s.id = 2;
  s.pick._d = 0;
  s.sentinel = 0xE2;
  CHECK(dds_write(wr, &s));
  s.id = 3;
  s.pick._d = 2;
  s.pick._u.b = "two";
  s.sentinel = 0xE3;
  CHECK(dds_write(wr, &s));
  dds_sleepfor(DDS_MSECS(1000));
  CHECK(dds_delete(pp));
  return 0;
}
