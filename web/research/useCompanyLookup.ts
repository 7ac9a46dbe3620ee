import { useEffect, useRef, useState } from "react";

import { api } from "../foundation/api";
import type { CompanyLookupItem } from "../foundation/replies";
import { splitCompanyTerms, type ResearchMode } from "./researchModes";

const lookupDelayMs = 350;

/**
 * Recognises the company terms of a report question while the user types. Only the newest
 * lookup may set the chips: a slow reply to an earlier text is dropped.
 */
export function useCompanyLookup(text: string, mode: ResearchMode) {
  const [items, setItems] = useState<readonly CompanyLookupItem[]>([]);
  const [resolving, setResolving] = useState(false);
  const counter = useRef(0);

  useEffect(() => {
    // Any change outdates a lookup already on its way, even one that is not replaced.
    const id = ++counter.current;
    const terms = mode === "report" ? splitCompanyTerms(text) : [];
    if (terms.length === 0) {
      setItems([]);
      setResolving(false);
      return;
    }
    setResolving(true);
    const timer = setTimeout(() => {
      void api.resolveFinancials(terms).then((reply) => {
        if (id !== counter.current) return;
        setItems(reply.items);
        setResolving(false);
      });
    }, lookupDelayMs);
    return () => clearTimeout(timer);
  }, [text, mode]);

  // A reply after the page has gone must find a counter nobody holds.
  useEffect(
    () => () => {
      counter.current += 1;
    },
    [],
  );

  return { items, resolving };
}
